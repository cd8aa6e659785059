#pragma once
// A triangle mesh built from a MeshShape. Meshes are made once per shape and shared for the
// whole process; they never change after they are built.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/render/MeshShape.h"

namespace crisp {

class Mesh {
public:
    struct Vertex {
        glm::vec3 position;  // world units, in the mesh's own space
        glm::vec3 normal;    // unit length
        glm::vec2 uv;
    };

    // The mesh of `shape`, built on first use.
    static std::shared_ptr<const Mesh> Of(const MeshShape& shape);

    const MeshShape& shape() const { return shape_; }
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }  // triangles, counter-clockwise outside
    glm::vec3 boundsMin() const { return boundsMin_; }
    glm::vec3 boundsMax() const { return boundsMax_; }
    // The same shape in fewer triangles, within the same bounds, for where it is drawn only a
    // few pixels across; the mesh itself where its shape has no coarser form.
    const Mesh& Coarse() const { return coarse_ ? *coarse_ : *this; }

    explicit Mesh(const MeshShape& shape);

private:
    void BuildRoundedBox(const glm::vec3& half, float radius, int segments);
    void BuildCylinder(float radius, float height, int segments);
    void BuildSphere(float radius, int segments);
    void BuildPlane(float width, float depth);
    void BuildSlice(const glm::vec3& size, float bevel, int segments, bool coarse);
    void BuildStar(const glm::vec3& size, int points);
    // `outline` (counter-clockwise in z across and y up, every point seen from the origin)
    // swept along x by `thickness`; `sharp` gives each side its own normal and no bevel.
    void BuildExtrusion(const std::vector<glm::vec2>& outline, float thickness, float bevel, int segments,
                        bool sharp = false);
    // A triangle wound counter-clockwise as seen from the side `outward` points to.
    void AddFacing(std::uint32_t a, std::uint32_t b, std::uint32_t c, const glm::vec3& outward);
    void AddQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
    void ComputeBounds();

    MeshShape shape_;
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    glm::vec3 boundsMin_{0.0f};
    glm::vec3 boundsMax_{0.0f};
    std::shared_ptr<const Mesh> coarse_;
};

}  // namespace crisp
