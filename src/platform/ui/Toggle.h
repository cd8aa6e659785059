#pragma once
// An on/off switch. A click flips it; setting it to a different state calls its listeners.
// Its `graphic` (a check mark, a knob) is active while it is on.
#include "platform/event/Event.h"
#include "platform/object/Handle.h"
#include "platform/object/Object.h"
#include "platform/ui/PointerTarget.h"

namespace crisp {

class Toggle : public PointerTarget {
public:
    Event<bool> OnValueChanged;
    Handle<Object> graphic;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);  // calls the listeners when the state changes
    void SetIsOnWithoutNotify(bool on);

    void Awake() override { ShowState(); }
    void PointerUp(const PointerEvent& e, bool inside) override;

private:
    void ShowState();
    bool isOn_ = true;
};

}  // namespace crisp
