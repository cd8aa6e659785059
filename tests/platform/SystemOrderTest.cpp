// The built-in systems keep their places within a frame phase, whichever was used first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/tween/Tweens.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

std::vector<std::string> journal;

class SystemOrderTest : public test::TestWorld {
protected:
    SystemOrderTest() { journal.clear(); }

    // An animator whose trigger notes itself and starts a tween that ends at once.
    Animator& AddAnimator(Object& o) {
        Animator& animator = o.AddComponent<Animator>();
        animator.OnTrigger("go", [](Animator& a) {
            journal.push_back("animator");
            a.world().System<Tweens>().Move(a.gameObject(), glm::vec3(1.0f), 0.0f).OnComplete([] {
                journal.push_back("tween the animator started");
            });
        });
        return animator;
    }
    void AddTween(Object& o) {
        world->System<Tweens>().Move(o, glm::vec3(2.0f), 0.0f).OnComplete([] { journal.push_back("tween"); });
    }
};

// Animators go first, so a tween that an animation starts moves in that same frame.
TEST_F(SystemOrderTest, AnimatorsRunBeforeTweensWhicheverWasUsedFirst) {
    for (bool tweensFirst : {false, true}) {
        SCOPED_TRACE(tweensFirst ? "tweens used first" : "animators used first");
        NewWorld();
        journal.clear();
        Object& moved = world->CreateObject("moved");
        Object& animated = world->CreateObject("animated");
        if (tweensFirst)
            AddTween(moved);
        Animator& animator = AddAnimator(animated);
        if (!tweensFirst)
            AddTween(moved);
        animator.SetTrigger("go");
        Frames(1);
        EXPECT_EQ(journal, (std::vector<std::string>{"animator", "tween", "tween the animator started"}));
    }
}

// A system first used by another's phase work joins that phase if its place comes later, and
// otherwise waits for the next frame: no system runs twice in one phase.
TEST_F(SystemOrderTest, ASystemFirstUsedDuringItsPhaseNeverRunsTwiceInIt) {
    Object& slow = world->CreateObject("slow");
    Object& animated = world->CreateObject("animated");
    Tweens& tweens = world->System<Tweens>();
    tweens.Move(slow, glm::vec3(1.0f, 0.0f, 0.0f), 1.0f, Ease::Linear);
    tweens.Move(animated, glm::vec3(0.0f), 0.0f).OnComplete([&] {
        journal.push_back("tween");
        AddAnimator(animated).SetTrigger("go");  // the first Animator: Animators come ahead of Tweens
    });
    ASSERT_EQ(world->FindSystem<Animators>(), nullptr);
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"tween"}));
    EXPECT_FLOAT_EQ(slow.position().x, DT);  // one step, not two
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"tween", "animator", "tween the animator started"}));
    EXPECT_FLOAT_EQ(slow.position().x, 2 * DT);
}

}  // namespace
}  // namespace crisp
