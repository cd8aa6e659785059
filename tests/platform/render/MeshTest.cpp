// Procedural meshes: closed, outward-facing, and built once per shape.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "platform/render/Mesh.h"

namespace crisp {
namespace {

struct ShapeCase {
    const char* name;
    MeshShape shape;
    glm::vec3 extent;       // expected full size of the bounds
    float minFill = 0.45f;  // the least part of its bounds a solid fills (a coarse sphere: under pi / 6)
};

const ShapeCase SHAPES[] = {
    {"box", MeshShape::Box({1, 2, 3}), {1, 2, 3}},
    {"rounded box", MeshShape::RoundedBox({1.2f, 0.8f, 0.6f}, 0.15f, 4), {1.2f, 0.8f, 0.6f}},
    {"rounded box fully round", MeshShape::RoundedBox({1, 1, 1}, 2.0f, 3), {1, 1, 1}},
    {"cylinder", MeshShape::Cylinder(0.5f, 2.0f, 16), {1, 2, 1}},
    {"sphere", MeshShape::Sphere(0.75f, 12), {1.5f, 1.5f, 1.5f}},
    {"plane", MeshShape::Plane(4, 2), {4, 0, 2}},
    {"slice", MeshShape::Slice({0.014f, 0.11f, 0.11f}, 0.004f, 3), {0.014f, 0.11f, 0.11f}},
    {"slice rounded through", MeshShape::Slice({0.01f, 0.2f, 0.1f}, 1.0f, 4), {0.01f, 0.2f, 0.1f}},
    {"slice with square rims", MeshShape::Slice({0.02f, 0.1f, 0.12f}, 0.0f), {0.02f, 0.1f, 0.12f}},
    {"coarse slice", MeshShape::Slice({0.014f, 0.11f, 0.11f}, 0.004f, 3).Coarse(), {0.014f, 0.11f, 0.11f}},
    // Five points: from the top one down to the two lowest, at 36 degrees either side of down.
    {"star", MeshShape::Star(0.5f, 0.1f, 5), {0.1f, 0.5f * (1.0f + 0.809017f), 2.0f * 0.5f * 0.951057f}, 0.3f},
};

// Positions welded at a hundred-thousandth of the shape's size, so seams split for normals
// (or closed by a turn of 2 pi in floats) count as one point.
std::tuple<long, long, long> Weld(const glm::vec3& p, float size) {
    const glm::vec3 q = p / (size * 1e-5f);
    return {std::lround(q.x), std::lround(q.y), std::lround(q.z)};
}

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

// Closed: every edge is crossed once each way by the triangles either side of it, and the
// enclosed volume is positive (outward winding) and no more than the bounds hold.
TEST(MeshTest, SolidsAreClosedAndEncloseTheirVolume) {
    for (const ShapeCase& c : SHAPES) {
        if (c.shape.kind == MeshShape::Kind::Plane)
            continue;
        SCOPED_TRACE(c.name);
        auto mesh = Mesh::Of(c.shape);
        const auto& v = mesh->vertices();
        const auto& idx = mesh->indices();
        const float size = std::max({c.extent.x, c.extent.y, c.extent.z});
        std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
        double volume = 0.0;
        for (std::size_t t = 0; t < idx.size(); t += 3) {
            const glm::vec3 p[3] = {v[idx[t]].position, v[idx[t + 1]].position, v[idx[t + 2]].position};
            volume += glm::dot(p[0], glm::cross(p[1], p[2])) / 6.0;
            for (int e = 0; e < 3; ++e) {
                auto a = Weld(p[e], size), b = Weld(p[(e + 1) % 3], size);
                if (a != b)
                    ++edges[{a, b}];
            }
        }
        int open = 0;
        for (const auto& [edge, count] : edges) {
            auto reverse = edges.find({edge.second, edge.first});
            if (reverse == edges.end() || reverse->second != count)
                ++open;
        }
        EXPECT_EQ(open, 0);
        const double box = double(c.extent.x) * c.extent.y * c.extent.z;
        EXPECT_GT(volume, c.minFill * box);
        EXPECT_LE(volume, box * 1.0001);
    }
}

// The slice reads as bread: its crown is wider than its foot, and its faces are flat out to
// the bevel, so a face laid over another shows an even band round it.
TEST(MeshTest, SliceCrownOverhangsItsFootAndItsFacesAreFlat) {
    const glm::vec3 size{0.014f, 0.11f, 0.11f};
    auto mesh = Mesh::Of(MeshShape::Slice(size, 0.004f, 3));
    float footHalfWidth = 0.0f, crownHalfWidth = 0.0f;
    int onFaces = 0;
    for (const auto& vertex : mesh->vertices()) {
        const glm::vec3& p = vertex.position;
        if (p.y < -0.3f * size.y)
            footHalfWidth = std::max(footHalfWidth, std::abs(p.z));
        if (p.y > 0.2f * size.y)
            crownHalfWidth = std::max(crownHalfWidth, std::abs(p.z));
        if (std::abs(vertex.normal.x) > 0.999f) {
            EXPECT_NEAR(std::abs(p.x), 0.5f * size.x, 1e-6f);
            ++onFaces;
        }
    }
    EXPECT_NEAR(crownHalfWidth, 0.5f * size.z, 1e-5f);
    EXPECT_LT(footHalfWidth, crownHalfWidth - 0.03f * size.z);
    EXPECT_GT(onFaces, 0);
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

// Drawn small, a slice takes its coarse form: the same bounds in well under half the
// triangles. A shape without one is its own.
TEST(MeshTest, ASliceHasACoarseFormInItsBoundsAndOtherShapesAreTheirOwn) {
    auto slice = Mesh::Of(MeshShape::Slice({0.014f, 0.11f, 0.11f}, 0.004f, 2));
    const Mesh& coarse = slice->Coarse();
    ASSERT_NE(&coarse, slice.get());
    EXPECT_LT(2 * coarse.indices().size(), slice->indices().size());
    EXPECT_EQ(coarse.boundsMin(), slice->boundsMin());
    EXPECT_EQ(coarse.boundsMax(), slice->boundsMax());
    EXPECT_EQ(&coarse.Coarse(), &coarse);
    auto box = Mesh::Of(MeshShape::RoundedBox({1, 1, 1}, 0.2f, 4));
    EXPECT_EQ(&box->Coarse(), box.get());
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
