#include "platform/input/TapControl.h"

#include "platform/scene/World.h"

namespace crisp {

void TapControl::Tap() {
    if (isActiveAndEnabled())
        OnTap.Raise();
}

TapControl* TapControl::Current(const World& world) {
    TapControl* found = nullptr;
    for (TapControl* t : world.FindObjectsOfType<TapControl>()) {
        if (t->enabled())
            found = t;
    }
    return found;
}

}  // namespace crisp
