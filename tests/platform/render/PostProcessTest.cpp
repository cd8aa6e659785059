// The post effect's data: the colour table as the renderer reads it, and the effect taking
// itself off at start when it is not allowed.
#include <gtest/gtest.h>

#include "platform/object/Object.h"
#include "platform/render/PostProcess.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

TEST(ColorLutTest, TablesOfFunctionsLinearInEachChannelAreReadExactly) {
    auto swap = ColorLut::FromFunction([](glm::vec3 c) { return glm::vec3(c.b, c.g, c.r); }, 8);
    auto identity = ColorLut::Identity();
    for (glm::vec3 c : {glm::vec3(0.0f), glm::vec3(1.0f), glm::vec3(0.2f, 0.55f, 0.91f), glm::vec3(0.999f, 0, 0.5f)}) {
        glm::vec3 s = swap->Sample(c), i = identity->Sample(c);
        EXPECT_NEAR(s.r, c.b, 1e-5f);
        EXPECT_NEAR(s.b, c.r, 1e-5f);
        EXPECT_NEAR(glm::distance(i, c), 0.0f, 1e-5f);
    }
    EXPECT_NEAR(glm::distance(identity->Sample(glm::vec3(-1.0f, 2.0f, 0.5f)), glm::vec3(0.0f, 1.0f, 0.5f)), 0.0f,
                1e-5f);
    EXPECT_EQ(swap->entries().size(), 8u * 8u * 8u);
}

class PostProcessTest : public test::TestWorld {};

TEST_F(PostProcessTest, NotAllowedAtStartItIsTakenOffForTheSceneAndWritesShowNothing) {
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        NewWorld();
        PostProcessEffect& fx = world->CreateObject("Camera").AddComponent<PostProcessEffect>();
        int asked = 0;
        fx.allowedAtStart = [&] {
            ++asked;
            return allowed;
        };
        fx.vignette = true;
        fx.vignetteValue = 0.2f;
        Frames(3);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(fx.removed(), !allowed);
        EXPECT_EQ(fx.AnyOn(), allowed);
    }
}

TEST_F(PostProcessTest, APassIsOnlyOnWithAValueAndTheFirstGradingVolumeCounts) {
    PostProcessEffect& fx = world->CreateObject("Camera").AddComponent<PostProcessEffect>();
    fx.blur = true;  // at an amount of nothing
    fx.lut = true;   // without a table
    fx.lutAmount = 1.0f;
    EXPECT_FALSE(fx.AnyOn());
    fx.imageFiltering = true;  // sharpening has no value
    EXPECT_TRUE(fx.AnyOn());

    EXPECT_EQ(PostProcessVolume::Active(*world), nullptr);
    world->CreateObject("Plain").AddComponent<PostProcessVolume>();
    EXPECT_EQ(PostProcessVolume::Active(*world), nullptr);  // no grading in its profile
    PostProcessVolume& graded = world->CreateObject("Graded").AddComponent<PostProcessVolume>();
    graded.profile.colorGrading = PostProcessVolume::ColorGrading{-0.5f};
    ASSERT_NE(PostProcessVolume::Active(*world), nullptr);
    EXPECT_EQ(PostProcessVolume::Active(*world)->saturation, -0.5f);
    graded.gameObject().SetActive(false);
    EXPECT_EQ(PostProcessVolume::Active(*world), nullptr);
}

}  // namespace
}  // namespace crisp
