// The spawner: trembles between launches, two trophies and a toast per slot every eighth tap.
#include <gtest/gtest.h>

#include "support/ToasterWorld.h"

namespace crisp {
namespace {

class ToastSpawnerTest : public test::ToasterWorld {
protected:
    bool Trembling(ToastLauncher* l) const { return l->placeholder->position().y > l->PlaceholderInitialPosition().y; }
};

TEST_F(ToastSpawnerTest, TapsOneToSevenTrembleAndTheEighthPaysAndLaunchesAcrossGames) {
    BuildToaster();
    UntilSweeping();
    const int trophies = game->Trophies();
    for (int tap = 1; tap <= 16; ++tap) {
        SCOPED_TRACE(tap);
        if (tap == 5) {  // a game ends and restarts in between: the count runs on
            Burnt();
            game->RestartGame();
        }
        Good();
        const bool pays = tap % 8 == 0;
        EXPECT_EQ(Trembling(left), !pays);
        EXPECT_EQ(Trembling(right), !pays);
        EXPECT_EQ(game->Trophies(), trophies + 2 * (tap / 8));
        EXPECT_EQ(Count("Probe"), 2 * (tap / 8));
        EXPECT_EQ(spawner->InteractionCount(), tap % 8);
    }
}

TEST_F(ToastSpawnerTest, EighthTapThatIsPerfectLaunchesTwiceFromEachSlotPerfectFirst) {
    probe.build = [this](Object&) { events.push_back("launch"); };
    BuildToaster([this] {
        left->toastTemplate = right->toastTemplate = probe;
        Journal(*game);  // heard before the slots and the spawner hear
    });
    UntilSweeping();
    for (int tap = 1; tap <= 7; ++tap) Good();
    events.clear();
    Perfect();
    EXPECT_EQ(Count("Probe"), 4);
    EXPECT_EQ(events, (std::vector<std::string>{"OnMultiplierChange(2)", "OnPerfect", "launch", "launch",
                                                "OnScoreChange(9)", "OnHighScoreChange(9)", "OnInteraction",
                                                "OnTrophiesChange(2)", "launch", "launch"}));
}

}  // namespace
}  // namespace crisp
