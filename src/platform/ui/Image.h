#pragma once
// A filled rectangle on a canvas with rounded corners, covering its object's box. Filled
// images show only the part given by their fill amount, kept within 0..1.
#include <glm/glm.hpp>

#include "platform/object/Component.h"

namespace crisp {

class Image : public Component {
public:
    enum class FillMethod { None, Horizontal, Vertical };
    enum class FillOrigin { Start, End };  // left or top, right or bottom

    glm::vec4 color{1.0f};      // sRGB
    float cornerRadius = 0.0f;  // reference pixels; at most half the shorter side
    FillMethod fillMethod = FillMethod::None;
    FillOrigin fillOrigin = FillOrigin::Start;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 0.0f};  // sRGB; alpha 0 draws none
    float outlineWidth = 0.0f;                       // reference pixels, inside the edge
    bool blocksPointer = false;                      // true: presses on it never reach what lies under it

    Image() = default;
    explicit Image(const glm::vec4& color, float cornerRadius = 0.0f) : color(color), cornerRadius(cornerRadius) {}

    float fillAmount() const { return fillAmount_; }
    // Clamps to 0..1; not-a-number counts as 0 (a score over a high score of 0 is 0/0).
    void SetFillAmount(float amount);

private:
    float fillAmount_ = 1.0f;
};

}  // namespace crisp
