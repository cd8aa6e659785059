#pragma once
// The toaster's lever, the visible form of the sweep: it slides between its bottom and top
// markers as the sweep runs, holds still while the game is frozen, and slides home after a
// restart. It lives in `crisp::toaster` because `crisp::Handle` is the engine's reference
// template.
#include "core/Game.h"
#include "platform/object/Component.h"

namespace crisp::toaster {

class Handle : public Component {
public:
    Game* game = nullptr;
    Object* top = nullptr;     // where the lever sits for a sweep value of 1
    Object* bottom = nullptr;  // where the lever sits for a sweep value of 0

    // Slides the lever to where `bottom` is now, over a third of the restart delay.
    void ResetHandle(float intervalTime);

    void Awake() override;
    void LateUpdate() override;  // after the sweep has moved for this frame
};

}  // namespace crisp::toaster
