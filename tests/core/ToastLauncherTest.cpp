// A toaster slot: the placeholder's life, the launch with its impulse and its timed routines.
#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/random/Random.h"
#include "support/ToasterWorld.h"

namespace crisp {
namespace {

constexpr float TOAST_MASS = 0.5f;

class ToastLauncherTest : public test::ToasterWorld {
protected:
    // A toast that floats, so its velocity is the launch's impulse over its mass.
    ObjectTemplate physical{"Toast", [](Object& root) {
                                Collider::AddBox(root, {0.02f, 0.1f, 0.1f});
                                auto& body = root.AddComponent<Rigidbody>();
                                body.mass = TOAST_MASS;
                                body.useGravity = false;
                            }};
    bool PlaceholderShown() const { return left->placeholder->activeSelf(); }
};

TEST_F(ToastLauncherTest, LaunchDrawsTwoForcesThenASideAndPushesAlongTheToastsOwnAxes) {
    BuildToaster();
    left->SetToastTemplate(physical);
    left->forceRange = {1.0f, 2.0f};
    int sides[2] = {0, 0};
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        Random::Seed(seed);
        const float r1 = Random::Range(1.0f, 2.0f);
        const float r2 = Random::Range(1.0f, 2.0f);
        const float s = Random::Range(-1, 1) < 0 ? -1.0f : 1.0f;
        ++sides[s > 0];
        Random::Seed(seed);
        left->SpawnToast();
        Object* toast = world->Find("Toast");
        ASSERT_TRUE(toast);
        const glm::vec3 v = toast->GetComponent<Rigidbody>()->velocity();
        EXPECT_NEAR(v.x, r2 * s * 0.1f / TOAST_MASS, 1e-5f) << seed;
        EXPECT_NEAR(v.y, r1 / TOAST_MASS, 1e-5f) << seed;
        EXPECT_NEAR(v.z, 0.0f, 1e-6f);
        EXPECT_EQ(toast->position(), left->spawnPoint->position());
        EXPECT_EQ(toast->rotation(), glm::quat(1, 0, 0, 0));
        toast->SetName("launched");
    }
    EXPECT_GT(sides[0], 0);  // both sides come up
    EXPECT_GT(sides[1], 0);
}

TEST_F(ToastLauncherTest, ColliderIsOffForHalfASecondAndThePlaceholderForThreeQuarters) {
    BuildToaster();
    left->SetToastTemplate(physical);
    UntilSweeping();
    ASSERT_TRUE(PlaceholderShown());
    left->SpawnToast();
    Collider* collider = world->Find("Toast")->GetComponent<Collider>();
    EXPECT_FALSE(collider->enabled());
    EXPECT_FALSE(PlaceholderShown());
    Frames(29);
    EXPECT_FALSE(collider->enabled());
    Frames(1);  // 0.5 s
    EXPECT_TRUE(collider->enabled());
    Frames(14);
    EXPECT_FALSE(PlaceholderShown());
    Frames(1);  // 0.75 s
    EXPECT_TRUE(PlaceholderShown());
}

TEST_F(ToastLauncherTest, PlainTemplateIsStillPlacedHidesThePlaceholderAndDrawsNothing) {
    BuildToaster();
    UntilSweeping();
    Random::Seed(5);
    const float first = Random::Value();
    Random::Seed(5);
    left->SpawnToast();
    EXPECT_EQ(Random::Value(), first);
    Object* probeObject = world->Find("Probe");
    ASSERT_TRUE(probeObject);
    EXPECT_EQ(probeObject->position(), left->spawnPoint->position());
    EXPECT_FALSE(PlaceholderShown());
    Seconds(0.75f);
    EXPECT_TRUE(PlaceholderShown());
    // A new template serves the launches after it only.
    left->SetToastTemplate(physical);
    left->SpawnToast();
    EXPECT_EQ(Count("Probe"), 1);
    EXPECT_EQ(Count("Toast"), 1);
}

TEST_F(ToastLauncherTest, PlaceholderShowsWhileAGameIsOnAndComesBackAfterALaunchEvenAtGameOver) {
    BuildToaster();
    EXPECT_TRUE(PlaceholderShown());  // as the scene has it, until the first frame
    Frames(1);
    EXPECT_FALSE(PlaceholderShown());
    UntilSweeping();
    EXPECT_TRUE(PlaceholderShown());  // OnGameStart
    Perfect();                        // launches from both slots
    EXPECT_EQ(Count("Probe"), 2);
    EXPECT_FALSE(PlaceholderShown());
    UntilSweeping();  // 0.5 s later
    Burnt();          // game over
    EXPECT_FALSE(PlaceholderShown());
    Seconds(0.25f);  // 0.75 s after the launch
    EXPECT_TRUE(PlaceholderShown());
    EXPECT_TRUE(right->placeholder->activeSelf());
}

TEST_F(ToastLauncherTest, TremblesStackAndEachEndPutsThePlaceholderBackWhereItWasRecorded) {
    BuildToaster();
    UntilSweeping();
    const glm::vec3 home = left->PlaceholderInitialPosition();
    ASSERT_EQ(home, glm::vec3(-1.0f, 1.1f, 0.2f));
    Random::Seed(3);
    const float r1 = Random::Range(0.8f, 1.0f);
    const float r2 = Random::Range(0.8f, 1.0f);
    Random::Seed(3);
    left->Tremble();
    EXPECT_NEAR(left->placeholder->position().y, home.y + r1, 1e-5f);
    Frames(1);
    left->Tremble();  // within the first one's 0.05 s
    EXPECT_NEAR(left->placeholder->position().y, home.y + r1 + r2, 1e-5f);
    Frames(2);  // the first ends
    EXPECT_EQ(left->placeholder->position(), home);
    Frames(1);
    EXPECT_EQ(left->placeholder->position(), home);
}

}  // namespace
}  // namespace crisp
