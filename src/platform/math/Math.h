#pragma once
// Maths on top of glm. Y is up; angles are degrees unless a name says radians.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace crisp::math {

// Euler angles (x, y, z) in degrees: turns about Z first, then X, then Y, so yaw about
// world up applies last.
glm::quat Euler(const glm::vec3& degrees);
inline glm::quat Euler(float x, float y, float z) {
    return Euler({x, y, z});
}
// The angles of a rotation, each in [0, 360).
glm::vec3 EulerAngles(const glm::quat& rotation);

// Straight interpolation; `t` is clamped to [0, 1].
float Lerp(float a, float b, float t);
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
// Spherical interpolation of positions: turns the direction, changes the length linearly.
glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float t);
// Constant-speed shortest arc between rotations; `t` clamped to [0, 1].
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);

// Where an object stands and how it is turned, in world values.
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
// A camera's way from `a` to `b`: its position on an arc about the world origin, its
// rotation along the shortest arc; `t` clamped to [0, 1].
inline Pose Slerp(const Pose& a, const Pose& b, float t) {
    return {Slerp(a.position, b.position, t), Slerp(a.rotation, b.rotation, t)};
}

// A rotation whose forward (+Z) points along `direction`, with world up as up.
glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up = {0, 1, 0});
// `degrees` about `axis` (a unit vector).
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
// Moves `current` towards `target` by at most `maxDelta`.
float MoveTowards(float current, float target, float maxDelta);

}  // namespace crisp::math
