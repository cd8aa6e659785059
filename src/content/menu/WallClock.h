#pragma once
// The kitchen's wall clock and its time-of-day dressing (morning, day, evening, night).
#include <glm/glm.hpp>

#include "platform/scene/World.h"

namespace crisp::scenes {
class Clock;
}

namespace crisp::content::menu {

inline constexpr float CLOCK_RADIUS = 0.1f;  // metres

// A clock hung on the wall at `at` (its face's middle, world metres), facing +Z.
scenes::Clock& BuildWallClock(World& world, Object& parent, const glm::vec3& at);
// The window's sky, props and the ambient light for each part of the day, switched by `clock`.
void BuildTimesOfDay(World& world, Object& parent, scenes::Clock& clock, const glm::vec3& windowAt);

}  // namespace crisp::content::menu
