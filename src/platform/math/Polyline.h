#pragma once
// Ordered lists of points joined by straight segments.
#include <glm/glm.hpp>
#include <vector>

namespace crisp::math {

// The length of segment `i`, from point i to point i + 1.
inline float SegmentLength(const std::vector<glm::vec3>& points, std::size_t i) {
    return glm::distance(points[i], points[i + 1]);
}
// The length from point 0 to point `index`, along the segments.
float LengthTo(const std::vector<glm::vec3>& points, std::size_t index);
// The whole length; 0 for fewer than two points.
inline float Length(const std::vector<glm::vec3>& points) {
    return points.size() < 2 ? 0.0f : LengthTo(points, points.size() - 1);
}

}  // namespace crisp::math
