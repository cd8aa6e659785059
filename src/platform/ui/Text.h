#pragma once
// A text label on a canvas, drawn in its object's box in the game's rounded font. Lines
// break at '\n' and, with `wrap`, between words that would leave the box.
#include <glm/glm.hpp>
#include <string>

#include "platform/object/Component.h"
#include "platform/ui/TextAnchor.h"

namespace crisp {

class Text : public Component {
public:
    std::string text;        // UTF-8
    float fontSize = 64.0f;  // reference pixels per em; lines are about 1.25 em apart
    glm::vec4 color{1.0f};   // sRGB
    TextAnchor alignment = TextAnchor::MiddleCenter;
    FontWeight weight = FontWeight::Bold;
    bool wrap = true;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 0.0f};  // sRGB; alpha 0 draws none
    float outlineWidth = 0.0f;                       // reference pixels
    glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.0f};   // sRGB; alpha 0 draws none
    glm::vec2 shadowOffset{0.0f, 6.0f};              // reference pixels

    Text() = default;
    explicit Text(std::string text, float fontSize = 64.0f, const glm::vec4& color = glm::vec4(1.0f))
        : text(std::move(text)), fontSize(fontSize), color(color) {}

    void SetText(std::string value) { text = std::move(value); }
};

}  // namespace crisp
