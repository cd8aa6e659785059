#pragma once
// A control that takes presses within its object's box: a press on it is its own and goes
// nowhere else. The pointer router calls these; content uses the controls' own operations.
#include "platform/object/Component.h"
#include "platform/ui/PointerEvent.h"

namespace crisp {

class PointerTarget : public Component {
public:
    bool interactable = true;

    bool pressed() const { return pressed_; }  // held down by the pointer right now

    // Whether a press at `screenPoint` (pixels) lands on this control.
    bool HitTest(const glm::vec2& screenPoint) const;

    virtual void PointerDown(const PointerEvent& e) {}
    virtual void PointerDrag(const PointerEvent& e) {}
    virtual void PointerUp(const PointerEvent& e, bool inside) {}

    void OnDisable() override { pressed_ = false; }

private:
    friend class PointerRouter;
    bool pressed_ = false;
};

}  // namespace crisp
