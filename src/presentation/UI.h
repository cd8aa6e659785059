#pragma once
// The heads-up display of the gameplay scene: score, record label and bar, trophies, the
// multiplier pop-up above the toaster, the tap-result labels, the game-over panel, the pause
// button and the tap-to-play prompt. It keeps no game state: it only shows what Game says.
#include "core/Game.h"
#include "platform/object/Component.h"
#include "platform/object/Handle.h"
#include "platform/routine/Routine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMesh.h"

namespace crisp {

class UI : public Component {
public:
    // How long a tap-result label stays up, in seconds of scaled time.
    static constexpr float RESULT_SECONDS = 1.5f;
    // The trigger on the multiplier's animation controller that a perfect tap fires.
    static constexpr const char* TRUMBLE_TRIGGER = "trumble";

    // Settings, all required.
    Handle<Game> game;
    Handle<Object> gameOverPanel;
    Handle<Object> pauseButton;
    Handle<Text> recordScore;
    Handle<Text> score;
    Handle<Text> scoreMask;
    Handle<Text> gameOverScore;
    Handle<Text> gameOverHighScore;
    Handle<Text> trophiesCounter;
    Handle<TextMesh> multiplier;  // in the 3D scene, with an animation controller
    Handle<Text> tapToPlay;
    Handle<Image> recordBar;
    // "Effects"
    Handle<Text> perfect;
    Handle<Text> good;
    Handle<Text> burned;
    Handle<Text> burned0Score;

    void Awake() override;
    void Start() override;

    // Handlers of Game's events.
    void GameOverUI();
    void GameRestartUI();
    void FirstTapUI();
    void UpdatePointsUI(int scoreValue);
    void UpdateGameOverScoreUI(int scoreValue);
    void UpdateMultiplierUI(int multiplierValue);
    void OnHighScoreChange(int highScoreValue);
    void OnNewHighScore();
    void UpdateTrophiesUI(int trophiesValue);
    void ShowPerfectForSeconds();
    void ShowBurntForSeconds();
    void ShowBurnt0ScoreForSeconds();
    void ShowGoodForSeconds();

    // Shows the target's object for `seconds` of scaled time, then hides it. Stopped early,
    // it leaves the object shown.
    Routine CoShowForSeconds(Handle<Text> target, float seconds);
    Routine CoShowForSeconds(Handle<TextMesh> target, float seconds);

private:
    void ShowResult(const Handle<Text>& label);
    void HideResults();

    // Runtime state.
    RoutineHandle scoreResultFeedback;
    RoutineHandle multiplierFeedback;
    Handle<Text> scoreBackup;
    Handle<Text> scoreMaskBackup;
};

}  // namespace crisp
