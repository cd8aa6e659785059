#include "platform/render/MeshShape.h"

#include <algorithm>

namespace crisp {

MeshShape MeshShape::Box(const glm::vec3& size) {
    return {Kind::Box, size, 0.0f, 1};
}

MeshShape MeshShape::RoundedBox(const glm::vec3& size, float radius, int segments) {
    float limit = 0.5f * std::min({size.x, size.y, size.z});
    return {Kind::RoundedBox, size, std::clamp(radius, 0.0f, limit), std::max(segments, 1)};
}

MeshShape MeshShape::Cylinder(float radius, float height, int segments) {
    return {Kind::Cylinder, {2.0f * radius, height, 2.0f * radius}, radius, std::max(segments, 3)};
}

MeshShape MeshShape::Sphere(float radius, int segments) {
    return {Kind::Sphere, glm::vec3(2.0f * radius), radius, std::max(segments, 4)};
}

MeshShape MeshShape::Plane(float width, float depth) {
    return {Kind::Plane, {width, 0.0f, depth}, 0.0f, 1};
}

MeshShape MeshShape::Slice(const glm::vec3& size, float bevel, int segments) {
    // A bevel wider than the foot's corners would turn the inset outline inside out.
    float limit = std::min(0.5f * size.x, 0.06f * std::min(size.y, size.z));
    return {Kind::Slice, size, std::clamp(bevel, 0.0f, limit), std::max(segments, 1)};
}

MeshShape MeshShape::Star(float radius, float thickness, int points) {
    return {Kind::Star, {thickness, 2.0f * radius, 2.0f * radius}, radius, std::max(points, 3)};
}

}  // namespace crisp
