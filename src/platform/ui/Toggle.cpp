#include "platform/ui/Toggle.h"

namespace crisp {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_)
        return;
    SetIsOnWithoutNotify(on);
    OnValueChanged.Raise(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowState();
}

void Toggle::ShowState() {
    if (graphic)
        graphic->SetActive(isOn_);
}

void Toggle::PointerUp(const PointerEvent& e, bool inside) {
    if (inside && interactable)
        SetIsOn(!isOn_);
}

}  // namespace crisp
