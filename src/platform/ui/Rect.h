#pragma once
// An axis-aligned rectangle on the screen or in a canvas: x to the right, y downwards.
#include <glm/glm.hpp>

namespace crisp {

struct Rect {
    glm::vec2 min{0.0f};  // top-left corner
    glm::vec2 max{0.0f};  // bottom-right corner

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return 0.5f * (min + max); }
    bool Contains(const glm::vec2& p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
    Rect Scaled(float factor) const { return {min * factor, max * factor}; }
};

}  // namespace crisp
