#include "platform/math/Polyline.h"

namespace crisp::math {

float LengthTo(const std::vector<glm::vec3>& points, std::size_t index) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < index && i + 1 < points.size(); ++i) sum += SegmentLength(points, i);
    return sum;
}

}  // namespace crisp::math
