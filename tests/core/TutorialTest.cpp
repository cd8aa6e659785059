// The tutorial panel: shown at each load until dismissed three times, counted across runs.
#include <gtest/gtest.h>

#include "core/Tutorial.h"
#include "platform/prefs/Prefs.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

class TutorialTest : public test::TestWorld {
protected:
    // Loads the scene (a fresh tutorial and panel) and runs its first frame.
    void Load() {
        world->RegisterScene("play", [this](World& w) {
            panel = &w.CreateObject("Tutorial Panel");
            tutorial = &w.CreateObject("Tutorial").AddComponent<Tutorial>();
            tutorial->tutorialPanel = panel;
        });
        world->OpenScene("play");
        Frames(1);
    }
    Object* panel = nullptr;
    Tutorial* tutorial = nullptr;
};

TEST_F(TutorialTest, ShowsUntilDismissedThreeTimesAcrossRunsOfTheProgram) {
    EXPECT_STREQ(Tutorial::PP_TUTORIAL_GAMES_COUNT, "tutorial_games_count");
    struct Run {
        bool dismiss;
        bool shown;
        int stored;  // after the run
    } runs[] = {
        {true, true, 1}, {false, true, 1},  // a load without a dismissal does not count
        {true, true, 2}, {true, true, 3},  {false, false, 3}, {false, false, 3},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.stored);
        Load();
        EXPECT_EQ(panel->activeSelf(), run.shown);
        if (run.dismiss) {
            tutorial->InteractTutorial_Disable();
            EXPECT_FALSE(panel->activeSelf());
        }
        Frames(1);
        EXPECT_EQ(Prefs::GetInt(Tutorial::PP_TUTORIAL_GAMES_COUNT), run.stored);
        Relaunch();
    }
}

TEST_F(TutorialTest, StoredCountAndItsDefaultDecide) {
    Prefs::SetInt(Tutorial::PP_TUTORIAL_GAMES_COUNT, 2);
    Load();
    EXPECT_EQ(tutorial->currentGamesCount, 2);
    EXPECT_TRUE(panel->activeSelf());
    Prefs::SetInt(Tutorial::PP_TUTORIAL_GAMES_COUNT, 7);
    Load();
    EXPECT_FALSE(panel->activeSelf());
    Prefs::DeleteAll();
    Load();
    EXPECT_EQ(tutorial->currentGamesCount, 0);
    EXPECT_TRUE(panel->activeSelf());
}

}  // namespace
}  // namespace crisp
