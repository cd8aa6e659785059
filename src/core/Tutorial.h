#pragma once
// Shows the tutorial panel at every load of its scene until the player has dismissed it a
// few times; the count lives in the preference store, so it carries across runs.
#include "platform/object/Component.h"

namespace crisp {

class Tutorial : public Component {
public:
    static constexpr const char* PP_TUTORIAL_GAMES_COUNT = "tutorial_games_count";

    Object* tutorialPanel = nullptr;
    int gamesCount = 3;  // dismissals after which the panel stays hidden
    int currentGamesCount = 0;

    // Bound to the panel's control.
    void InteractTutorial_Disable();

    void Awake() override;
    void Start() override;
};

}  // namespace crisp
