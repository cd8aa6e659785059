#pragma once
// One slot of the toaster: shows a placeholder toast resting in it while a game is on, and
// pops a real, physics-driven toast out of it on every perfect tap (and when the spawner or
// the mini-game asks), hiding the placeholder for a moment.
#include <glm/glm.hpp>

#include "core/Game.h"
#include "platform/object/Component.h"
#include "platform/object/ObjectTemplate.h"

namespace crisp {

class Collider;

class ToastLauncher : public Component {
public:
    // "References"
    Game* game = nullptr;
    Object* placeholder = nullptr;
    ObjectTemplate toastTemplate;
    Object* spawnPoint = nullptr;
    // "Placeholders Tremble"
    float placeholderTrembleAmount = 1.0f;
    float placeholderTrembleTime = 0.05f;
    // "Toast Launch"
    glm::vec2 forceRange{1.0f, 2.0f};  // (min, max) of the launch impulse

    static constexpr float COLLIDER_OFF_SECONDS = 0.5f;  // lets the toast clear the slot
    static constexpr float PLACEHOLDER_OFF_SECONDS = 0.75f;

    void SpawnToast();
    void Tremble();
    void SetToastTemplate(const ObjectTemplate& newTemplate) { toastTemplate = newTemplate; }

    glm::vec3 PlaceholderInitialPosition() const { return placeholderInitialPosition; }

    void Awake() override;
    void Start() override;

private:
    void EnablePlaceholder();
    void DisablePlaceholder();
    Routine CoColliderOff(crisp::Handle<Collider> collider);
    Routine CoPlaceholderOff();
    Routine CoTremble();

    glm::vec3 placeholderInitialPosition{0.0f};
};

}  // namespace crisp
