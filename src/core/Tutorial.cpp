#include "core/Tutorial.h"

#include "platform/object/Object.h"
#include "platform/prefs/Prefs.h"

namespace crisp {

void Tutorial::Awake() {
    currentGamesCount = Prefs::GetInt(PP_TUTORIAL_GAMES_COUNT, 0);
}

void Tutorial::Start() {
    if (currentGamesCount >= gamesCount && tutorialPanel)
        tutorialPanel->SetActive(false);
}

void Tutorial::InteractTutorial_Disable() {
    if (tutorialPanel)
        tutorialPanel->SetActive(false);
    ++currentGamesCount;
    Prefs::SetInt(PP_TUTORIAL_GAMES_COUNT, currentGamesCount);
}

}  // namespace crisp
