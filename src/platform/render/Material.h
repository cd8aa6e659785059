#pragma once
// How a surface reflects light: lit by the sun, the point lights and the ambient light
// with a Blinn-Phong highlight, plus its own glow.
#include <glm/glm.hpp>

namespace crisp {

struct Material {
    glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};     // sRGB; alpha below 1 blends with what is behind
    float smoothness = 0.3f;                     // 0 matte .. 1 glossy: a tighter, brighter highlight
    glm::vec4 emission{0.0f, 0.0f, 0.0f, 1.0f};  // sRGB glow added on top, unaffected by light
    float emissionFlicker = 0.0f;                // 0..1: how much the glow flickers (phase from "_TimingSeed")
    bool unlit = false;                          // shows `color` as it is, as for a sign or a screen
};

}  // namespace crisp
