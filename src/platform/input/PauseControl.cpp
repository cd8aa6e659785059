#include "platform/input/PauseControl.h"

#include "platform/scene/World.h"

namespace crisp {

void PauseControl::Press() {
    if (isActiveAndEnabled())
        OnPause.Raise();
}

PauseControl* PauseControl::Current(const World& world) {
    PauseControl* found = nullptr;
    for (PauseControl* p : world.FindObjectsOfType<PauseControl>()) {
        if (p->enabled())
            found = p;
    }
    return found;
}

}  // namespace crisp
