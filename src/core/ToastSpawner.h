#pragma once
// Counts scoring taps across the toaster's slots: in between it makes their placeholders
// tremble, and every few taps it pays two trophies and pops a toast from each slot.
#include <vector>

#include "core/Game.h"
#include "core/ToastLauncher.h"
#include "platform/object/Component.h"

namespace crisp {

class ToastSpawner : public Component {
public:
    Game* game = nullptr;
    int interactionsPerLaunchedToasts = 8;
    std::vector<ToastLauncher*> launchers;  // in the order they tremble and launch

    void CheckSpawnToast();
    int InteractionCount() const { return interactionCount; }

    void Awake() override;

private:
    int interactionCount = 0;
};

}  // namespace crisp
