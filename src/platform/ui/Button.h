#pragma once
// A push button: a press that is released on it clicks it. While held, the image on the
// same object is drawn a little darker.
#include "platform/event/Event.h"
#include "platform/ui/PointerTarget.h"

namespace crisp {

class Button : public PointerTarget {
public:
    Event<> OnClick;

    // Clicks it as a release on it would, if it is interactable and active.
    void Click();

    void PointerUp(const PointerEvent& e, bool inside) override;
};

}  // namespace crisp
