#pragma once
// Text standing in the 3D scene at its object's pose: it lies in the object's local x-y
// plane, reading along +x, seen from in front when the camera looks along the object's
// forward axis. With `faceCamera` it turns to the camera instead.
#include <glm/glm.hpp>
#include <string>

#include "platform/object/Component.h"
#include "platform/ui/TextAnchor.h"

namespace crisp {

class TextMesh : public Component {
public:
    std::string text;                              // UTF-8
    float size = 0.25f;                            // world units per em, before the object's scale
    glm::vec4 color{1.0f};                         // sRGB
    TextAnchor anchor = TextAnchor::MiddleCenter;  // which point of the text sits at the object
    FontWeight weight = FontWeight::Bold;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 0.0f};  // sRGB; alpha 0 draws none
    float outlineWidth = 0.0f;                       // fraction of `size`
    bool faceCamera = false;

    TextMesh() = default;
    explicit TextMesh(std::string text, float size = 0.25f, const glm::vec4& color = glm::vec4(1.0f))
        : text(std::move(text)), size(size), color(color) {}

    void SetText(std::string value) { text = std::move(value); }
};

}  // namespace crisp
