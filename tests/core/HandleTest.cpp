// The toaster's lever: where it sits in each state of a game.
#include <gtest/gtest.h>

#include "platform/math/Math.h"
#include "support/ToasterWorld.h"

namespace crisp {
namespace {

using test::Near;

class HandleTest : public test::ToasterWorld {
protected:
    glm::vec3 Lever() const { return lever->gameObject().position(); }
    glm::vec3 AtValue(float v) const { return math::Lerp(bottom->position(), top->position(), v); }
};

TEST_F(HandleTest, FollowsTheSweepOnlyWhileItRunsAndSlidesHomeAfterARestart) {
    BuildToaster();
    EXPECT_EQ(Lever(), bottom->position());  // moved there when created

    // Starting: frozen, whatever the value.
    GameTestAccess::SetValue(*game, 0.7f);
    Frames(60);
    EXPECT_EQ(Lever(), bottom->position());

    // Sweeping: the value of this very frame, between the markers.
    UntilSweeping();
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        ASSERT_THAT(Lever(), Near(AtValue(game->Value()))) << "frame " << i;
    }
    EXPECT_GT(game->Value(), 0.1f);

    // A scoring tap: held where the tap found it for the freeze, then back at the bottom.
    const glm::vec3 tapped = Lever();
    Perfect();
    Frames(29);
    EXPECT_EQ(Lever(), tapped);
    Frames(1);
    ASSERT_FALSE(game->IsStopped());
    EXPECT_EQ(Lever(), bottom->position());

    // Game over: stays at the burnt position.
    Frames(30);
    const glm::vec3 burnt = Lever();
    Burnt();
    ASSERT_TRUE(game->IsStopped());
    Seconds(10.0f);
    EXPECT_EQ(Lever(), burnt);

    // Restart: slides home over a third of the restart delay (out-quad), then waits.
    log.Clear();
    game->RestartGame();
    Frames(1);  // the restart's callback comes after 0 s: in the next frame, before tweens run
    EXPECT_TRUE(log.Contains("Resetting handle"));
    Frames(9);  // half of 1/3 s: three quarters of the way
    EXPECT_THAT(Lever(), Near(burnt + (bottom->position() - burnt) * 0.75f));
    Frames(10);
    EXPECT_THAT(Lever(), Near(bottom->position()));
    Frames(30);
    EXPECT_TRUE(game->IsStopped());
    EXPECT_THAT(Lever(), Near(bottom->position()));
}

TEST_F(HandleTest, ReadsTheMarkersWhereTheyAreNow) {
    BuildToaster();
    UntilSweeping();
    Frames(20);
    top->localPosition = {-4.0f, 6.0f, 0.0f};
    Frames(1);
    EXPECT_THAT(Lever(), Near(AtValue(game->Value())));
    Frames(5);
    Burnt();  // at score 0: the short freeze, not game over
    bottom->localPosition = {0.0f, -2.0f, 1.0f};
    game->RestartGame();
    Seconds(0.5f);
    EXPECT_THAT(Lever(), Near(bottom->position()));
}

}  // namespace
}  // namespace crisp
