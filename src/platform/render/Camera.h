#pragma once
// A camera in the scene. It looks along its object's forward axis (+Z) with +X to the
// right of the picture and +Y up. Of all enabled cameras on active objects, the one with
// the highest depth draws (ties: the first made).
#include <glm/glm.hpp>

#include "platform/object/Component.h"

namespace crisp {

class World;

class Camera : public Component {
public:
    float depth = 0.0f;
    float fieldOfView = 60.0f;                        // degrees, vertical
    float nearClip = 0.1f;                            // world units
    float farClip = 100.0f;                           // world units
    glm::vec4 clearColor{0.19f, 0.16f, 0.14f, 1.0f};  // sRGB, behind everything

    // The camera that draws, or nullptr when none is enabled.
    static Camera* Main(const World& world);

    glm::mat4 ViewMatrix() const;                    // world to view; the view looks down -Z as GL expects
    glm::mat4 ProjectionMatrix(float aspect) const;  // aspect = width / height
    // Where a world point lands on a screen of `screenSize` pixels (y down); z is the
    // distance in front of the camera (negative: behind it).
    glm::vec3 WorldToScreenPoint(const glm::vec3& point, const glm::vec2& screenSize) const;
};

}  // namespace crisp
