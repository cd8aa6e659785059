#pragma once
// What a pointer did, in screen pixels (x right, y down from the top-left corner).
#include <glm/glm.hpp>

namespace crisp {

struct PointerEvent {
    glm::vec2 position{0.0f};       // where the pointer is now
    glm::vec2 delta{0.0f};          // movement since the previous event of this press
    glm::vec2 pressPosition{0.0f};  // where the press began
};

}  // namespace crisp
