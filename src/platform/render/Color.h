#pragma once
// Colours are glm::vec4 in sRGB with straight alpha, as a designer picks them; the
// renderer converts to linear light where it shades.
#include <cstdint>
#include <glm/glm.hpp>

namespace crisp {

// 0xRRGGBB with alpha 0..1.
constexpr glm::vec4 Rgb(std::uint32_t hex, float alpha = 1.0f) {
    return {static_cast<float>((hex >> 16) & 0xFF) / 255.0f, static_cast<float>((hex >> 8) & 0xFF) / 255.0f,
            static_cast<float>(hex & 0xFF) / 255.0f, alpha};
}

// The same colour with another alpha.
constexpr glm::vec4 WithAlpha(const glm::vec4& c, float alpha) {
    return {c.r, c.g, c.b, alpha};
}

}  // namespace crisp
