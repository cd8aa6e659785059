#pragma once
// The scene's answer to a tap that no on-screen control took: a press anywhere else on the
// screen, the tap keys (Space, Enter) or the pad's south button. Content binds OnTap to
// what a tap does in that scene. When several are active, the last made takes the tap.
#include "platform/event/Event.h"
#include "platform/object/Component.h"

namespace crisp {

class World;

class TapControl : public Component {
public:
    Event<> OnTap;

    void Tap();  // as a tap would, if active and enabled

    static TapControl* Current(const World& world);  // the one that takes taps, or nullptr
};

}  // namespace crisp
