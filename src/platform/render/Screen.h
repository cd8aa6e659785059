#pragma once
// The drawing surface: its size in pixels. Headless worlds keep the portrait reference
// size; the desktop backend writes the window's drawable size before each frame.
#include <glm/glm.hpp>

#include "platform/scene/World.h"

namespace crisp {

class Screen : public WorldSystem {
public:
    static constexpr glm::vec2 DEFAULT_SIZE{1080.0f, 1920.0f};  // pixels

    glm::vec2 size = DEFAULT_SIZE;  // pixels, x right and y down from the top-left corner

    float Aspect() const { return size.y > 0.0f ? size.x / size.y : 1.0f; }        // width / height
    static glm::vec2 SizeOf(World& world) { return world.System<Screen>().size; }  // pixels
};

}  // namespace crisp
