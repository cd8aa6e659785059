// Tweens: eased moves and turns in scaled time that end quietly with their objects.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

class TweensTest : public test::TestWorld {
protected:
    Tweens& tweens() { return world->System<Tweens>(); }
    Object& object = world->CreateObject("lever");
};

TEST_F(TweensTest, EasingsStartAtZeroAndEndAtOne) {
    struct Case {
        Ease ease;
        float half;
    } cases[] = {{Ease::Linear, 0.5f}, {Ease::InQuad, 0.25f}, {Ease::OutQuad, 0.75f}, {Ease::InOutQuad, 0.5f}};
    for (const Case& c : cases) {
        EXPECT_EQ(Evaluate(c.ease, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 0.5f), c.half);
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 1.0f), 1.0f);
        EXPECT_FLOAT_EQ(Evaluate(c.ease, 2.0f), 1.0f);
    }
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);  // overshoots, then settles
}

TEST_F(TweensTest, MoveEasesOutQuadInScaledTimeAndLandsExactly) {
    object.localPosition = {0.0f, 1.0f, 0.0f};
    int completed = 0;
    Tween t = tweens().Move(object, {0.0f, 0.0f, 2.0f}, 0.5f);
    t.OnComplete([&] { ++completed; });
    Frames(15);  // half the time
    EXPECT_NEAR(object.position().y, 0.25f, 1e-4f);
    EXPECT_NEAR(object.position().z, 1.5f, 1e-4f);
    Time::SetTimeScale(0.0f);
    Frames(30);
    EXPECT_NEAR(object.position().y, 0.25f, 1e-4f);  // a pause holds it
    Time::SetTimeScale(1.0f);
    Frames(15);
    EXPECT_EQ(object.position(), glm::vec3(0.0f, 0.0f, 2.0f));
    EXPECT_FALSE(t.IsActive());
    Frames(5);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens().Count(), 0u);
}

TEST_F(TweensTest, RotateTakesTheShortestArc) {
    // 270 degrees about Y is -90 the short way: halfway is -45, not 135.
    tweens().Rotate(object, glm::angleAxis(glm::radians(270.0f), glm::vec3(0, 1, 0)), 1.0f, Ease::Linear);
    Frames(30);
    const glm::vec3 forward = object.forward();
    EXPECT_NEAR(forward.x, -std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(forward.z, std::sqrt(0.5f), 1e-3f);
    Frames(30);
    EXPECT_NEAR(object.forward().x, -1.0f, 1e-5f);
}

TEST_F(TweensTest, KilledOrOrphanedTweensStopWhereTheyAreWithoutCompleting) {
    Object& other = world->CreateObject("gone");
    int completed = 0;
    Tween kept = tweens().Move(object, {1.0f, 0.0f, 0.0f}, 1.0f);
    kept.OnComplete([&] { ++completed; });
    tweens().Move(other, {1.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&] { ++completed; });
    Frames(10);
    world->Destroy(other);
    Frames(1);
    EXPECT_EQ(tweens().Count(), 1u);
    kept.Kill();
    const glm::vec3 at = object.position();
    Frames(90);
    EXPECT_EQ(object.position(), at);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens().Count(), 0u);
}

TEST_F(TweensTest, ScaleTweenAndTheOneStartedByACompletion) {
    // A pop: up, then back, the second tween started when the first completes.
    tweens().Scale(object, glm::vec3(1.2f), 0.1f).OnComplete([&] { tweens().Scale(object, glm::vec3(1.0f), 0.1f); });
    Frames(6);
    EXPECT_EQ(object.localScale, glm::vec3(1.2f));
    Frames(7);
    EXPECT_EQ(object.localScale, glm::vec3(1.0f));
}

}  // namespace
}  // namespace crisp
