#include "core/ToastLauncher.h"

#include "platform/object/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/random/Random.h"
#include "platform/scene/World.h"

namespace crisp {

void ToastLauncher::Awake() {
    if (game) {
        game->OnGameStart.Add(this, &ToastLauncher::EnablePlaceholder);
        game->OnGameOver.Add(this, &ToastLauncher::DisablePlaceholder);
        game->OnPerfect.Add(this, &ToastLauncher::SpawnToast);
    }
    if (placeholder)
        placeholderInitialPosition = placeholder->position();
}

// The placeholder shows once the game starts.
void ToastLauncher::Start() {
    DisablePlaceholder();
}

void ToastLauncher::EnablePlaceholder() {
    if (placeholder)
        placeholder->SetActive(true);
}

void ToastLauncher::DisablePlaceholder() {
    if (placeholder)
        placeholder->SetActive(false);
}

void ToastLauncher::SpawnToast() {
    if (!toastTemplate)
        return;  // a slot the scene left without toast throws nothing
    const glm::vec3 at = spawnPoint ? spawnPoint->position() : gameObject().position();
    Object& toast = world().Instantiate(toastTemplate, at);
    if (auto* collider = toast.GetComponent<Collider>())
        StartRoutine(CoColliderOff(collider));
    if (auto* body = toast.GetComponent<Rigidbody>()) {
        const float r1 = Random::Range(forceRange.x, forceRange.y);
        const float r2 = Random::Range(forceRange.x, forceRange.y);
        const float side = Random::Range(-1, 1) < 0 ? -1.0f : 1.0f;  // -1 or 0, and 0 counts as +1
        body->AddRelativeImpulse(glm::vec3(r2 * side * 0.1f, r1, 0.0f));
    }
    StartRoutine(CoPlaceholderOff());
}

Routine ToastLauncher::CoColliderOff(crisp::Handle<Collider> collider) {
    collider->SetEnabled(false);
    co_await WaitSeconds{COLLIDER_OFF_SECONDS};
    if (collider)
        collider->SetEnabled(true);
}

Routine ToastLauncher::CoPlaceholderOff() {
    DisablePlaceholder();
    co_await WaitSeconds{PLACEHOLDER_OFF_SECONDS};
    EnablePlaceholder();  // even when the game has ended meanwhile
}

void ToastLauncher::Tremble() {
    if (placeholder)
        StartRoutine(CoTremble());
}

Routine ToastLauncher::CoTremble() {
    const float r = Random::Range(0.8f, 1.0f);
    placeholder->SetPosition(placeholder->position() + glm::vec3(0.0f, 1.0f, 0.0f) * (r * placeholderTrembleAmount));
    co_await WaitSeconds{placeholderTrembleTime};
    placeholder->SetPosition(placeholderInitialPosition);
}

}  // namespace crisp
