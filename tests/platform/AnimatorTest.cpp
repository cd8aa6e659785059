// Animation controllers: parameters kept headless; content actions in the animation phase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

std::vector<std::string> journal;

// Sets a trigger in Update and notes when LateUpdate comes.
struct Driver : Component {
    Animator* animator = nullptr;
    bool fire = false;
    void Update() override {
        if (fire)
            animator->SetTrigger("trumble");
        fire = false;
        journal.push_back("Update");
    }
    void LateUpdate() override { journal.push_back("LateUpdate"); }
};

class AnimatorTest : public test::TestWorld {
protected:
    AnimatorTest() {
        journal.clear();
        driver.animator = &animator;
    }
    Object& object = world->CreateObject("panel");
    Animator& animator = object.AddComponent<Animator>();
    Driver& driver = object.AddComponent<Driver>();
};

TEST_F(AnimatorTest, TriggerPlaysItsActionAfterUpdateAndBeforeLateUpdate) {
    animator.OnTrigger("trumble", [](Animator& a) { journal.push_back("trumble on " + a.gameObject().name()); });
    Frames(1);
    journal.clear();
    driver.fire = true;
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"Update", "trumble on panel", "LateUpdate"}));
    EXPECT_FALSE(animator.IsTriggerSet("trumble"));  // consumed
    journal.clear();
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"Update", "LateUpdate"}));  // plays once
    EXPECT_EQ(animator.TriggerCount("trumble"), 1);
}

TEST_F(AnimatorTest, TriggerWithNothingToPlayStaysSetUntilReset) {
    animator.SetTrigger("Start");
    Frames(3);
    EXPECT_TRUE(animator.IsTriggerSet("Start"));
    animator.ResetTrigger("Start");
    EXPECT_FALSE(animator.IsTriggerSet("Start"));
    EXPECT_EQ(animator.TriggerCount("Start"), 1);
    EXPECT_EQ(animator.TriggerCount("never"), 0);
}

TEST_F(AnimatorTest, BoolsAndFloatsKeepTheirValuesAndBoolChangesPlay) {
    std::vector<bool> played;
    animator.OnBool("insertToast", [&](Animator&, bool v) { played.push_back(v); });
    EXPECT_FALSE(animator.GetBool("insertToast"));
    EXPECT_EQ(animator.GetFloat("speed"), 0.0f);
    animator.SetFloat("speed", 2.5f);
    animator.SetBool("insertToast", true);
    animator.SetBool("insertToast", false);  // back before the animation phase: no change
    Frames(1);
    animator.SetBool("insertToast", true);
    Frames(2);
    animator.SetBool("insertToast", false);
    Frames(1);
    EXPECT_EQ(played, (std::vector<bool>{true, false}));
    EXPECT_EQ(animator.GetFloat("speed"), 2.5f);
}

TEST_F(AnimatorTest, InactiveControllerPlaysNothing) {
    int plays = 0;
    animator.OnTrigger("collectReward", [&](Animator&) { ++plays; });
    animator.SetEnabled(false);
    animator.SetTrigger("collectReward");
    Frames(2);
    EXPECT_EQ(plays, 0);
    world->Destroy(object);
    Frames(2);
    EXPECT_EQ(plays, 0);
}

}  // namespace
}  // namespace crisp
