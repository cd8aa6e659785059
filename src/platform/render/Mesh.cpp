#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <iterator>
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

// The right half of a loaf slice's outline, (across, up) in a unit square centred on the
// origin, from the middle of the foot round to the middle of the crown: the side pinches
// in a little under the lobe, and the crown dips gently between the two lobes.
constexpr glm::vec2 SLICE_HALF[] = {
    {0.0f, -0.5f},  {0.22f, -0.5f}, {0.37f, -0.49f}, {0.43f, -0.44f}, {0.44f, -0.3f}, {0.435f, -0.05f}, {0.44f, 0.1f},
    {0.49f, 0.22f}, {0.5f, 0.33f},  {0.45f, 0.44f},  {0.33f, 0.5f},   {0.17f, 0.49f}, {0.0f, 0.465f},
};
constexpr int SLICE_STEPS = 2;       // samples between two outline points (a coarse slice: one)
constexpr float STAR_INNER = 0.45f;  // a star's notches, as a part of its points' radius

glm::vec2 CatmullRom(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

// The whole outline, counter-clockwise in (across, up), smoothed through the points above
// and stretched to fill `extent` exactly.
std::vector<glm::vec2> SliceOutline(const glm::vec2& extent, int steps) {
    std::vector<glm::vec2> keys(std::begin(SLICE_HALF), std::end(SLICE_HALF));
    const std::size_t half = keys.size();
    for (std::size_t i = half - 2; i >= 1; --i) keys.push_back({-SLICE_HALF[i].x, SLICE_HALF[i].y});
    const std::size_t n = keys.size();
    std::vector<glm::vec2> out;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 &p0 = keys[(i + n - 1) % n], &p1 = keys[i], &p2 = keys[(i + 1) % n], &p3 = keys[(i + 2) % n];
        for (int k = 0; k < steps; ++k)
            out.push_back(CatmullRom(p0, p1, p2, p3, static_cast<float>(k) / static_cast<float>(steps)));
    }
    glm::vec2 lo = out.front(), hi = out.front();
    for (const glm::vec2& p : out) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    for (glm::vec2& p : out) p = ((p - lo) / (hi - lo) - 0.5f) * extent;
    return out;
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
        case MeshShape::Kind::Slice:
            BuildSlice(shape.size, shape.radius, shape.segments, shape.coarse);
            // A slice of toast lies in piles of hundreds, most of them a few pixels across.
            if (!shape.coarse)
                coarse_ = std::make_shared<const Mesh>(shape.Coarse());
            break;
        case MeshShape::Kind::Star:
            BuildStar(shape.size, shape.segments);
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

void Mesh::AddFacing(std::uint32_t a, std::uint32_t b, std::uint32_t c, const glm::vec3& outward) {
    const glm::vec3 face =
        glm::cross(vertices_[b].position - vertices_[a].position, vertices_[c].position - vertices_[a].position);
    if (glm::dot(face, outward) >= 0.0f)
        indices_.insert(indices_.end(), {a, b, c});
    else
        indices_.insert(indices_.end(), {a, c, b});
}

void Mesh::BuildSlice(const glm::vec3& size, float bevel, int segments, bool coarse) {
    // Coarse: half the outline's points and the rim rounded in one step.
    BuildExtrusion(SliceOutline({size.z, size.y}, coarse ? 1 : SLICE_STEPS), size.x, bevel,
                   coarse ? std::min(segments, 1) : segments);
}

void Mesh::BuildStar(const glm::vec3& size, int points) {
    // Points alternate between the rim and the inner ring; the first stands straight up.
    std::vector<glm::vec2> outline;
    for (int i = 0; i < 2 * points; ++i) {
        const float a = PI * static_cast<float>(i) / static_cast<float>(points);
        const float r = i % 2 == 0 ? 1.0f : STAR_INNER;
        outline.push_back(r * glm::vec2(-std::sin(a), std::cos(a)) * (0.5f * glm::vec2(size.z, size.y)));
    }
    BuildExtrusion(outline, size.x, 0.0f, 0, true);
}

void Mesh::BuildExtrusion(const std::vector<glm::vec2>& outline, float thickness, float bevel, int segments,
                          bool sharp) {
    // The outline lies in the yz plane (z across, y up); it is swept along x through rings
    // that round the rim over: each ring is the outline pulled in by part of the bevel, at
    // the depth and with the normal of its step round the quarter circle.
    const std::size_t n = outline.size();
    if (n < 3)
        return;  // no area to sweep (a star of no points)
    std::vector<glm::vec2> normals(n);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 t = outline[(i + 1) % n] - outline[(i + n - 1) % n];
        normals[i] = glm::normalize(glm::vec2(t.y, -t.x));  // counter-clockwise: outward is to the right
    }
    auto at = [](const glm::vec2& p, float x) { return glm::vec3(x, p.y, p.x); };
    auto dir = [](const glm::vec2& n2, float x) { return glm::vec3(x, n2.y, n2.x); };

    const float halfX = 0.5f * thickness;
    const int steps = bevel > 0.0f ? segments : 0;
    struct Ring {
        float x, inset, along, out;  // depth, pull-in, normal's x and outward parts
    };
    std::vector<Ring> rings;
    for (float side : {-1.0f, 1.0f}) {
        for (int k = 0; k <= steps; ++k) {
            const int step = side < 0.0f ? steps - k : k;
            const float a = steps > 0 ? 0.5f * PI * static_cast<float>(step) / static_cast<float>(steps) : 0.0f;
            const Ring r{side * (halfX - bevel + bevel * std::sin(a)), bevel * (1.0f - std::cos(a)), side * std::sin(a),
                         std::cos(a)};
            if (!rings.empty() && std::abs(rings.back().x - r.x) < 1e-7f && rings.back().inset == r.inset)
                continue;  // a bevel of half the thickness leaves no straight side between the rims
            rings.push_back(r);
        }
    }
    glm::vec2 extent(0.0f);
    for (const glm::vec2& p : outline) extent = glm::max(extent, glm::abs(p));
    if (sharp) {
        // Each side is its own flat quad, so points and notches stay crisp.
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec2 &p = outline[i], &q = outline[(i + 1) % n];
            const glm::vec2 e = q - p;
            const glm::vec3 normal = dir(glm::normalize(glm::vec2(e.y, -e.x)), 0.0f);
            const auto a = static_cast<std::uint32_t>(vertices_.size());
            vertices_.push_back({at(p, -halfX), normal, {0.0f, 0.0f}});
            vertices_.push_back({at(q, -halfX), normal, {1.0f, 0.0f}});
            vertices_.push_back({at(q, halfX), normal, {1.0f, 1.0f}});
            vertices_.push_back({at(p, halfX), normal, {0.0f, 1.0f}});
            AddFacing(a, a + 1, a + 2, normal);
            AddFacing(a, a + 2, a + 3, normal);
        }
        rings = {rings.front(), rings.back()};
    }
    const auto rim = static_cast<std::uint32_t>(vertices_.size());
    for (std::size_t j = 0; !sharp && j < rings.size(); ++j) {
        const Ring& r = rings[j];
        for (std::size_t i = 0; i <= n; ++i) {  // the seam's points twice, for the texture's wrap
            const std::size_t w = i % n;
            const glm::vec3 normal = glm::normalize(dir(normals[w] * r.out, r.along));
            vertices_.push_back({at(outline[w] - normals[w] * r.inset, r.x),
                                 normal,
                                 {static_cast<float>(i) / static_cast<float>(n),
                                  static_cast<float>(j) / static_cast<float>(rings.size() - 1)}});
        }
    }
    const auto w = static_cast<std::uint32_t>(n + 1);
    for (std::uint32_t j = 0; !sharp && j + 1 < rings.size(); ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t a = rim + j * w + i, b = a + 1, c = a + 1 + w, d = a + w;
            const glm::vec3 out = vertices_[a].normal + vertices_[c].normal;
            AddFacing(a, b, c, out);
            AddFacing(a, c, d, out);
        }
    }
    // The two flat faces: fans from the middle, which sees the whole outline.
    for (const Ring* r : {&rings.front(), &rings.back()}) {
        const glm::vec3 normal(r->x < 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f);
        const auto centre = static_cast<std::uint32_t>(vertices_.size());
        vertices_.push_back({at(glm::vec2(0.0f), r->x), normal, {0.5f, 0.5f}});
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec2 p = outline[i] - normals[i] * r->inset;
            vertices_.push_back({at(p, r->x), normal, 0.5f * p / extent + 0.5f});
        }
        for (std::uint32_t i = 0; i < n; ++i)
            AddFacing(centre, centre + 1 + i, centre + 1 + (i + 1) % static_cast<std::uint32_t>(n), normal);
    }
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
