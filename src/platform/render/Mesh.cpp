#include "platform/render/Mesh.h"

#include <cmath>
#include <map>
#include <mutex>

namespace crisp {

namespace {
constexpr float PI = 3.14159265358979f;

// Grid coordinates along one axis of a rounded box face: the two rounded ends sampled so
// that the normals turn in even steps, with one flat span between them.
std::vector<float> AxisCoordinates(float half, float radius, int segments) {
    float inner = half - radius;
    std::vector<float> coords;
    if (radius <= 0.0f)
        return {-half, half};
    for (int k = segments; k >= 0; --k)
        coords.push_back(-inner - radius * std::tan(0.25f * PI * float(k) / float(segments)));
    for (int k = 0; k <= segments; ++k) {
        float c = inner + radius * std::tan(0.25f * PI * float(k) / float(segments));
        if (c - coords.back() > 1e-6f)
            coords.push_back(c);
    }
    return coords;
}

float Along(const glm::vec3& axis, const glm::vec3& v) {
    return glm::dot(glm::abs(axis), v);
}
}  // namespace

std::shared_ptr<const Mesh> Mesh::Of(const MeshShape& shape) {
    static std::mutex lock;
    static std::map<MeshShape, std::shared_ptr<const Mesh>> cache;
    std::lock_guard guard(lock);
    auto& slot = cache[shape];
    if (!slot)
        slot = std::make_shared<const Mesh>(shape);
    return slot;
}

Mesh::Mesh(const MeshShape& shape) : shape_(shape) {
    switch (shape.kind) {
        case MeshShape::Kind::Box:
            BuildRoundedBox(0.5f * shape.size, 0.0f, 1);
            break;
        case MeshShape::Kind::RoundedBox:
            BuildRoundedBox(0.5f * shape.size, shape.radius, shape.segments);
            break;
        case MeshShape::Kind::Cylinder:
            BuildCylinder(shape.radius, shape.size.y, shape.segments);
            break;
        case MeshShape::Kind::Sphere:
            BuildSphere(shape.radius, shape.segments);
            break;
        case MeshShape::Kind::Plane:
            BuildPlane(shape.size.x, shape.size.z);
            break;
    }
    ComputeBounds();
}

void Mesh::AddQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    indices_.insert(indices_.end(), {a, b, c, a, c, d});
}

void Mesh::BuildRoundedBox(const glm::vec3& half, float radius, int segments) {
    // Each face is a grid on the plain box; every grid point is pulled onto the rounded
    // surface around the inner box, so shared edges meet exactly with shared normals.
    struct Face {
        glm::vec3 n, u, v;  // cross(u, v) == n, so the grid winds counter-clockwise outside
    };
    const Face faces[] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                          {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                          {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    glm::vec3 inner = half - glm::vec3(radius);
    for (const Face& f : faces) {
        std::vector<float> cu = AxisCoordinates(Along(f.u, half), radius, segments);
        std::vector<float> cv = AxisCoordinates(Along(f.v, half), radius, segments);
        auto base = static_cast<std::uint32_t>(vertices_.size());
        for (std::size_t j = 0; j < cv.size(); ++j) {
            for (std::size_t i = 0; i < cu.size(); ++i) {
                glm::vec3 p = f.n * Along(f.n, half) + f.u * cu[i] + f.v * cv[j];
                glm::vec3 core = glm::clamp(p, -inner, inner);
                glm::vec3 normal = f.n;
                glm::vec3 out = p - core;
                if (radius > 0.0f && glm::dot(out, out) > 1e-12f)
                    normal = glm::normalize(out);
                glm::vec3 position = radius > 0.0f ? core + normal * radius : p;
                glm::vec2 uv(static_cast<float>(i) / static_cast<float>(cu.size() - 1),
                             static_cast<float>(j) / static_cast<float>(cv.size() - 1));
                vertices_.push_back({position, normal, uv});
            }
        }
        auto w = static_cast<std::uint32_t>(cu.size());
        for (std::uint32_t j = 0; j + 1 < cv.size(); ++j) {
            for (std::uint32_t i = 0; i + 1 < w; ++i) {
                std::uint32_t a = base + j * w + i;
                AddQuad(a, a + 1, a + 1 + w, a + w);
            }
        }
    }
}

void Mesh::BuildCylinder(float radius, float height, int segments) {
    float h = 0.5f * height;
    auto ring = [&](int i) {
        float t = 2.0f * PI * static_cast<float>(i) / static_cast<float>(segments);
        return glm::vec3(std::cos(t), 0.0f, -std::sin(t));  // turning this way winds the side outwards
    };
    auto base = static_cast<std::uint32_t>(vertices_.size());
    for (int i = 0; i <= segments; ++i) {
        glm::vec3 n = ring(i);
        float u = static_cast<float>(i) / static_cast<float>(segments);
        vertices_.push_back({n * radius + glm::vec3(0, -h, 0), n, {u, 0.0f}});
        vertices_.push_back({n * radius + glm::vec3(0, h, 0), n, {u, 1.0f}});
    }
    for (int i = 0; i < segments; ++i) {
        std::uint32_t b = base + 2 * static_cast<std::uint32_t>(i);
        AddQuad(b, b + 2, b + 3, b + 1);
    }
    for (float side : {1.0f, -1.0f}) {
        glm::vec3 n(0, side, 0);
        auto centre = static_cast<std::uint32_t>(vertices_.size());
        vertices_.push_back({n * h, n, {0.5f, 0.5f}});
        for (int i = 0; i <= segments; ++i) {
            glm::vec3 r = ring(i);
            vertices_.push_back({r * radius + n * h, n, {0.5f + 0.5f * r.x, 0.5f + 0.5f * r.z}});
        }
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            std::uint32_t a = centre + 1 + i;
            if (side > 0)
                indices_.insert(indices_.end(), {centre, a, a + 1});
            else
                indices_.insert(indices_.end(), {centre, a + 1, a});
        }
    }
}

void Mesh::BuildSphere(float radius, int segments) {
    int rings = std::max(segments / 2, 2);
    auto w = static_cast<std::uint32_t>(segments + 1);
    for (int j = 0; j <= rings; ++j) {
        float phi = PI * (1.0f - static_cast<float>(j) / static_cast<float>(rings));  // from the bottom up
        for (int i = 0; i <= segments; ++i) {
            float theta = 2.0f * PI * static_cast<float>(i) / static_cast<float>(segments);
            bool pole = j == 0 || j == rings;  // exactly on the axis, so pole fans close cleanly
            float s = pole ? 0.0f : std::sin(phi);
            float y = j == 0 ? -1.0f : j == rings ? 1.0f : std::cos(phi);
            glm::vec3 n(s * std::cos(theta), y, -s * std::sin(theta));
            vertices_.push_back({n * radius,
                                 n,
                                 {static_cast<float>(i) / static_cast<float>(segments),
                                  static_cast<float>(j) / static_cast<float>(rings)}});
        }
    }
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(rings); ++j) {
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            std::uint32_t a = j * w + i;
            // The quads touching a pole are triangles; leave out their empty halves.
            if (j != 0)
                indices_.insert(indices_.end(), {a, a + 1, a + 1 + w});
            if (j + 1 != static_cast<std::uint32_t>(rings))
                indices_.insert(indices_.end(), {a, a + 1 + w, a + w});
        }
    }
}

void Mesh::BuildPlane(float width, float depth) {
    glm::vec3 n(0, 1, 0);
    float x = 0.5f * width, z = 0.5f * depth;
    // Along +z then +x winds counter-clockwise seen from above.
    vertices_.push_back({{-x, 0, -z}, n, {0, 0}});
    vertices_.push_back({{-x, 0, z}, n, {0, 1}});
    vertices_.push_back({{x, 0, z}, n, {1, 1}});
    vertices_.push_back({{x, 0, -z}, n, {1, 0}});
    AddQuad(0, 1, 2, 3);
}

void Mesh::ComputeBounds() {
    if (vertices_.empty())
        return;
    boundsMin_ = boundsMax_ = vertices_.front().position;
    for (const Vertex& v : vertices_) {
        boundsMin_ = glm::min(boundsMin_, v.position);
        boundsMax_ = glm::max(boundsMax_, v.position);
    }
}

}  // namespace crisp
