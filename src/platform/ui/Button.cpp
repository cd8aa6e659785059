#include "platform/ui/Button.h"

namespace crisp {

void Button::Click() {
    if (interactable && isActiveAndEnabled())
        OnClick.Raise();
}

void Button::PointerUp(const PointerEvent& e, bool inside) {
    if (inside)
        Click();
}

}  // namespace crisp
