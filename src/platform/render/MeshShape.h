#pragma once
// The parameters of a procedural mesh. Equal shapes share one mesh (see Mesh::Of).
#include <glm/glm.hpp>
#include <tuple>

namespace crisp {

struct MeshShape {
    enum class Kind { Box, RoundedBox, Cylinder, Sphere, Plane, Slice, Star };

    Kind kind = Kind::Box;
    glm::vec3 size{1.0f};  // world units: full extent along x, y, z (a plane uses x and z)
    float radius = 0.0f;   // world units: corner radius of a rounded box, edge bevel of a slice
    int segments = 0;      // subdivisions of a curve (per quarter circle for rounded boxes and bevels)
    bool coarse = false;   // the fewer triangles drawn where the shape covers only a few pixels

    // All centred on the origin.
    static MeshShape Box(const glm::vec3& size);
    // Corners rounded by `radius` (clamped to half the smallest side).
    static MeshShape RoundedBox(const glm::vec3& size, float radius, int segments = 5);
    // Upright along y.
    static MeshShape Cylinder(float radius, float height, int segments = 32);
    static MeshShape Sphere(float radius, int segments = 24);
    // In the xz plane, facing +y.
    static MeshShape Plane(float width, float depth);
    // A slice of a sandwich loaf standing in the yz plane, thin along x: a squarish foot
    // under a crown of two rounded lobes that overhang its sides a little, filling `size`
    // exactly. Its rim is rounded over by `bevel` (clamped to half the thickness) in
    // `segments` steps, so the faces stay flat inside the rounded edge.
    static MeshShape Slice(const glm::vec3& size, float bevel, int segments = 3);
    // A flat star of `points` points standing in the yz plane, one point straight up: its
    // points lie on a circle of `radius`, and it is `thickness` thick along x.
    static MeshShape Star(float radius, float thickness, int points = 5);

    // The same shape in the fewest triangles that still show its outline at a small size.
    MeshShape Coarse() const {
        MeshShape coarser = *this;
        coarser.coarse = true;
        return coarser;
    }

    auto Key() const { return std::tuple(kind, size.x, size.y, size.z, radius, segments, coarse); }
    bool operator==(const MeshShape& o) const { return Key() == o.Key(); }
    bool operator<(const MeshShape& o) const { return Key() < o.Key(); }
};

}  // namespace crisp
