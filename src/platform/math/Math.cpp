#include "platform/math/Math.h"

#include <algorithm>
#include <cmath>

namespace crisp::math {
namespace {
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f)
        d += 360.0f;
    if (d >= 360.0f)
        d -= 360.0f;
    return d;
}
}  // namespace

glm::quat Euler(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

glm::vec3 EulerAngles(const glm::quat& q) {
    // Inverse of Y * X * Z: read the matrix of the rotation.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; with R = Ry Rx Rz, R[2][1] (row 1, col 2) = -sin(x).
    float sx = -m[2][1];
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: put the whole turn in y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f)
        return Lerp(a, b, t);
    glm::vec3 da = a / la, db = b / lb;
    float dot = std::clamp(glm::dot(da, db), -1.0f, 1.0f);
    float angle = std::acos(dot);
    glm::vec3 dir;
    if (angle < 1e-5f) {
        dir = glm::normalize(Lerp(da, db, t));
    } else {
        glm::vec3 axis = glm::cross(da, db);
        if (glm::length(axis) < 1e-6f) {
            // Opposite directions: any perpendicular axis serves.
            axis = glm::cross(da, std::abs(da.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
        }
        dir = glm::angleAxis(angle * t, glm::normalize(axis)) * da;
    }
    return dir * (la + (lb - la) * t);
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, std::clamp(t, 0.0f, 1.0f)));
}

glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up) {
    glm::vec3 f = glm::normalize(direction);
    glm::vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f)
        r = glm::vec3(1, 0, 0);
    r = glm::normalize(r);
    glm::vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace crisp::math
