// The perfect mini-game: where its target goes, how it shows, and what clears it.
#include <gtest/gtest.h>

#include "platform/random/Random.h"
#include "support/ToasterWorld.h"

namespace crisp {
namespace {

class PerfectMiniGameTest : public test::ToasterWorld {
protected:
    // Five scoring taps: the fifth scores and then places the target.
    void UpToTheTarget() {
        UntilSweeping();
        for (int tap = 1; tap <= 4; ++tap) {
            Good();
            EXPECT_FALSE(marker->activeSelf());
            EXPECT_EQ(game->MiniGamePosition(), Game::MINIGAME_NULL);
        }
        Good();
    }
};

TEST_F(PerfectMiniGameTest, FifthTapShowsTheTargetAtItsHeightOnly) {
    BuildToaster();
    Frames(1);
    EXPECT_FALSE(marker->activeSelf());
    UpToTheTarget();
    EXPECT_EQ(game->Score(), 5);
    ASSERT_TRUE(marker->activeSelf());
    const float c = game->MiniGamePosition();
    EXPECT_TRUE((c >= 0.05f && c <= 0.325f) || (c >= 0.675f && c <= 0.95f)) << c;
    // Height from the min marker's (10) to the max marker's (20); x and z as the scene put them.
    EXPECT_FLOAT_EQ(marker->position().y, 10.0f + 10.0f * c);
    EXPECT_EQ(marker->position().x, 7.0f);
    EXPECT_EQ(marker->position().z, -7.0f);
    EXPECT_EQ(miniGame->InteractionCount(), 0);
}

TEST_F(PerfectMiniGameTest, SixthTapHitsRemovesOrBurnsByWhereItLands) {
    enum class Where { InTarget, Perfect, Good, Elsewhere };
    struct Case {
        Where where;
        int trophies;  // paid by the tap
        int launched;  // toasts popped by the tap (both slots)
        bool over;
    } cases[] = {
        {Where::InTarget, 2, 2, false},
        {Where::Perfect, 0, 2, false},
        {Where::Good, 0, 0, false},
        {Where::Elsewhere, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.where));
        world = std::make_unique<World>();
        // A slot that no spawner lists still launches on a hit.
        ToastLauncher* extra = nullptr;
        BuildToaster([&] {
            extra = &world->CreateObject("extra").AddComponent<ToastLauncher>();
            extra->toastTemplate = probe;
        });
        UpToTheTarget();
        const float target = game->MiniGamePosition();
        const int trophies = game->Trophies();
        const int probes = Count("Probe");
        Journal(*game);
        events.clear();
        float at = 0.0f;
        switch (c.where) {
            case Where::InTarget:
                at = target + 0.02f;
                break;
            case Where::Perfect:
                at = 0.5f;
                break;
            case Where::Good:
                at = 0.4f;
                break;
            case Where::Elsewhere:
                at = target < 0.5f ? 0.99f : 0.01f;
                break;  // the other burnt band
        }
        TapAt(at);
        const bool hit = c.where == Where::InTarget;
        EXPECT_EQ(std::count(events.begin(), events.end(), "OnMiniGamePerfect"), hit ? 1 : 0);
        EXPECT_EQ(game->Trophies(), trophies + c.trophies);
        EXPECT_EQ(Count("Probe") - probes, c.launched + (hit ? 1 : 0));
        EXPECT_EQ(std::count(events.begin(), events.end(), "OnGameOver"), c.over ? 1 : 0);
        EXPECT_FALSE(marker->activeSelf());
        EXPECT_EQ(game->MiniGamePosition(), Game::MINIGAME_NULL);
        EXPECT_EQ(miniGame->InteractionCount(), c.over ? 0 : 1);  // a hit counts too
    }
}

TEST_F(PerfectMiniGameTest, TargetsNeverReachTheGoodWindowOrBeyondTheSweep) {
    for (auto windows : {std::pair{0.1f, 0.25f}, std::pair{0.2f, 0.4f}, std::pair{0.02f, 0.5f}}) {
        const float perfect = windows.first, normal = windows.second;
        SCOPED_TRACE(testing::Message() << perfect << " " << normal);
        world = std::make_unique<World>();
        BuildToaster([&] {
            game->perfect = perfect;
            game->normal = normal;
            miniGame->interactionsPerMiniGameSpawn = 1;  // a target every call
        });
        Frames(1);
        const float h = perfect * 0.5f, g = normal * 0.5f;
        int above = 0, below = 0;
        for (int i = 0; i < 20000; ++i) {
            miniGame->CheckToasts();
            const float c = game->MiniGamePosition();
            ASSERT_GE(c - h, -1e-6f);
            ASSERT_LE(c + h, 1.0f + 1e-6f);
            if (c > 0.5f) {
                ASSERT_GE(c - h, 0.5f + g - 1e-6f) << c;  // may touch the good window's edge
                ++above;
            } else {
                ASSERT_LE(c + h, 0.5f - g + 1e-6f) << c;
                ++below;
            }
        }
        EXPECT_GT(above, 9000);
        EXPECT_GT(below, 9000);
    }
}

TEST_F(PerfectMiniGameTest, GameOverClearsTheTargetAndTheCount) {
    BuildToaster();
    UntilSweeping();
    Good();
    Good();
    EXPECT_EQ(miniGame->InteractionCount(), 2);
    Burnt();
    EXPECT_EQ(miniGame->InteractionCount(), 0);
    game->RestartGame();
    UpToTheTarget();  // five more taps from the start
    EXPECT_TRUE(marker->activeSelf());
}

}  // namespace
}  // namespace crisp
