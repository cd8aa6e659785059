#pragma once
// A light. A sun shines along its object's forward axis from infinitely far and may cast
// shadows; a point light shines from its object's position and fades out at its range.
#include <glm/glm.hpp>

#include "platform/object/Component.h"

namespace crisp {

class Light : public Component {
public:
    enum class Kind { Sun, Point };

    Kind kind = Kind::Sun;
    glm::vec4 color{1.0f, 0.96f, 0.9f, 1.0f};  // sRGB
    float intensity = 1.0f;                    // multiplier of the colour
    float range = 5.0f;                        // world units; point lights only
    bool shadows = true;                       // suns only; of several enabled suns the brightest shines
    float shadowDistance = 8.0f;               // world units in front of the camera that the sun's shadows cover
    float shadowSoftness = 1.5f;               // blur radius in shadow-map texels

    Light() = default;
    explicit Light(Kind kind) : kind(kind) {}
};

}  // namespace crisp
