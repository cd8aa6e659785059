#pragma once
// A horizontal slider from `minValue` (left) to `maxValue` (right). Pressing or dragging on
// it moves the value to the pointer; setting it to a different value calls its listeners.
// It stretches `fillRect` from the left edge to the value and places `handleRect` there.
#include "platform/event/Event.h"
#include "platform/object/Handle.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/RectTransform.h"

namespace crisp {

class Slider : public PointerTarget {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Event<float> OnValueChanged;
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;

    float value() const { return value_; }
    void SetValue(float v);  // clamped to the range; calls the listeners when it changes
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;  // 0..1 across the range
    void SetNormalizedValue(float t);

    void Awake() override { ShowValue(); }
    void PointerDown(const PointerEvent& e) override { SetFromPointer(e.position); }
    void PointerDrag(const PointerEvent& e) override { SetFromPointer(e.position); }

private:
    float Clamp(float v) const;
    void SetFromPointer(const glm::vec2& screenPoint);
    void ShowValue();
    float value_ = 0.0f;
};

}  // namespace crisp
