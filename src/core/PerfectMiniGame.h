#pragma once
// Every few scoring taps, places a second target on the sweep inside the burnt zone, above
// or below the good window; shows it as a marker at the matching height and clears it at the
// next judged tap or at game over. A hit pops a toast from every slot.
#include "core/Game.h"
#include "platform/object/Component.h"

namespace crisp {

class PerfectMiniGame : public Component {
public:
    Game* game = nullptr;
    int interactionsPerMiniGameSpawn = 5;
    Object* instance = nullptr;  // the marker that shows the target
    Object* min = nullptr;       // its height marks sweep value 0
    Object* max = nullptr;       // its height marks sweep value 1

    void CheckToasts();
    void OnMiniGamePerfect();
    void OnGameOver();
    int InteractionCount() const { return interactionCount; }

    void Awake() override;
    void Start() override;

private:
    void DisableInstance();

    int interactionCount = 0;
};

}  // namespace crisp
