#include "core/ToastSpawner.h"

namespace crisp {

void ToastSpawner::Awake() {
    if (game)
        game->OnInteraction.Add(this, &ToastSpawner::CheckSpawnToast);
}

void ToastSpawner::CheckSpawnToast() {
    ++interactionCount;
    if (interactionCount < interactionsPerLaunchedToasts) {
        for (ToastLauncher* launcher : launchers) launcher->Tremble();
        return;
    }
    interactionCount = 0;
    if (game)
        game->IncreaseTrophies(2);
    for (ToastLauncher* launcher : launchers) launcher->SpawnToast();
}

}  // namespace crisp
