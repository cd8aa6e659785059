// Procedural meshes: closed, outward-facing, and built once per shape.
#include <gtest/gtest.h>

#include "platform/render/Mesh.h"

namespace crisp {
namespace {

struct ShapeCase {
    const char* name;
    MeshShape shape;
    glm::vec3 extent;  // expected full size of the bounds
};

const ShapeCase SHAPES[] = {
    {"box", MeshShape::Box({1, 2, 3}), {1, 2, 3}},
    {"rounded box", MeshShape::RoundedBox({1.2f, 0.8f, 0.6f}, 0.15f, 4), {1.2f, 0.8f, 0.6f}},
    {"rounded box fully round", MeshShape::RoundedBox({1, 1, 1}, 2.0f, 3), {1, 1, 1}},
    {"cylinder", MeshShape::Cylinder(0.5f, 2.0f, 16), {1, 2, 1}},
    {"sphere", MeshShape::Sphere(0.75f, 12), {1.5f, 1.5f, 1.5f}},
    {"plane", MeshShape::Plane(4, 2), {4, 0, 2}},
};

TEST(MeshTest, TrianglesFaceOutwardsAndNormalsAreUnitLength) {
    for (const ShapeCase& c : SHAPES) {
        SCOPED_TRACE(c.name);
        auto mesh = Mesh::Of(c.shape);
        const auto& v = mesh->vertices();
        const auto& idx = mesh->indices();
        ASSERT_FALSE(idx.empty());
        ASSERT_EQ(idx.size() % 3, 0u);
        int facingAway = 0;
        for (std::size_t t = 0; t < idx.size(); t += 3) {
            ASSERT_LT(std::max({idx[t], idx[t + 1], idx[t + 2]}), v.size());
            const auto &a = v[idx[t]], &b = v[idx[t + 1]], &d = v[idx[t + 2]];
            glm::vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            if (glm::length(face) < 1e-9f)
                continue;  // a sliver at a pole
            glm::vec3 smooth = a.normal + b.normal + d.normal;
            if (glm::dot(face, smooth) <= 0.0f)
                ++facingAway;
        }
        EXPECT_EQ(facingAway, 0);
        for (const auto& vertex : v) EXPECT_NEAR(glm::length(vertex.normal), 1.0f, 1e-4f);
        glm::vec3 extent = mesh->boundsMax() - mesh->boundsMin();
        EXPECT_NEAR(extent.x, c.extent.x, 1e-4f);
        EXPECT_NEAR(extent.y, c.extent.y, 1e-4f);
        EXPECT_NEAR(extent.z, c.extent.z, 1e-4f);
    }
}

TEST(MeshTest, RoundedBoxSurfaceKeepsItsRadiusFromTheInnerBox) {
    glm::vec3 half(0.6f, 0.4f, 0.3f);
    float r = 0.15f;
    auto mesh = Mesh::Of(MeshShape::RoundedBox(2.0f * half, r, 4));
    glm::vec3 inner = half - glm::vec3(r);
    for (const auto& v : mesh->vertices()) {
        glm::vec3 core = glm::clamp(v.position, -inner, inner);
        EXPECT_NEAR(glm::length(v.position - core), r, 1e-4f);
    }
}

TEST(MeshTest, EqualShapesShareOneMeshAndOthersDoNot) {
    auto a = Mesh::Of(MeshShape::RoundedBox({1, 1, 1}, 0.1f));
    auto b = Mesh::Of(MeshShape::RoundedBox({1, 1, 1}, 0.1f));
    auto c = Mesh::Of(MeshShape::RoundedBox({1, 1, 1}, 0.2f));
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), c.get());
    EXPECT_NE(Mesh::Of(MeshShape::Cylinder(0.5f, 1.0f)).get(), Mesh::Of(MeshShape::Sphere(0.5f)).get());
}

}  // namespace
}  // namespace crisp
