#include "core/PerfectMiniGame.h"

#include <algorithm>

#include "core/ToastLauncher.h"
#include "platform/math/Math.h"
#include "platform/object/Object.h"
#include "platform/random/Random.h"
#include "platform/scene/World.h"

namespace crisp {

void PerfectMiniGame::Awake() {
    if (!game)
        return;
    game->OnInteraction.Add(this, &PerfectMiniGame::CheckToasts);
    game->OnMiniGamePerfect.Add(this, &PerfectMiniGame::OnMiniGamePerfect);
    game->OnGameOver.Add(this, &PerfectMiniGame::OnGameOver);
}

void PerfectMiniGame::Start() {
    if (instance)
        instance->SetActive(false);
}

void PerfectMiniGame::CheckToasts() {
    ++interactionCount;
    if (interactionCount < interactionsPerMiniGameSpawn) {
        DisableInstance();
        return;
    }
    interactionCount = 0;
    if (instance)
        instance->SetActive(true);

    const float h = game->Perfect() * 0.5f;
    const float g = game->Normal() * 0.5f;
    // Inside the burnt zone, so that its window never overlaps the good one.
    const float side = Random::Value();
    const float position = side >= 0.5f ? Random::Range(0.5f + g + h, 1.0f - h) : Random::Range(h, 0.5f - g - h);
    game->SetMiniGamePosition(position);

    if (instance && min && max) {
        glm::vec3 p = instance->position();
        p.y = math::Lerp(min->position().y, max->position().y, std::clamp(position, 0.0f, 1.0f));
        instance->SetPosition(p);
    }
}

void PerfectMiniGame::DisableInstance() {
    if (instance)
        instance->SetActive(false);
    game->SetMiniGamePosition(Game::MINIGAME_NULL);
}

void PerfectMiniGame::OnMiniGamePerfect() {
    DisableInstance();
    for (ToastLauncher* launcher : world().FindObjectsOfType<ToastLauncher>()) launcher->SpawnToast();
}

void PerfectMiniGame::OnGameOver() {
    interactionCount = 0;
    DisableInstance();
}

}  // namespace crisp
