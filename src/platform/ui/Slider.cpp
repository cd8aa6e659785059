#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace crisp {

float Slider::Clamp(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(std::isnan(v) ? lo : v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    v = Clamp(v);
    if (v == value_)
        return;
    SetValueWithoutNotify(v);
    OnValueChanged.Raise(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    ShowValue();
}

float Slider::normalizedValue() const {
    if (maxValue == minValue)
        return 0.0f;
    return (value_ - minValue) / (maxValue - minValue);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::SetFromPointer(const glm::vec2& screenPoint) {
    if (!interactable)
        return;
    Rect r = RectTransform::ScreenRectOf(gameObject());
    float width = r.size().x;
    if (width <= 0.0f)
        return;
    SetNormalizedValue(std::clamp((screenPoint.x - r.min.x) / width, 0.0f, 1.0f));
}

void Slider::ShowValue() {
    float t = std::clamp(normalizedValue(), 0.0f, 1.0f);
    if (RectTransform* fill = fillRect.get()) {
        fill->anchorMin = {0.0f, 0.0f};
        fill->anchorMax = {t, 1.0f};
    }
    if (RectTransform* handle = handleRect.get()) {
        handle->anchorMin.x = handle->anchorMax.x = t;
    }
}

}  // namespace crisp
