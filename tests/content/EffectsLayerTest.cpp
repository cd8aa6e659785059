// The gameplay scene's feedback as built: the camera's post effect follows the player's
// setting, a streak shows its effects and tints the bar, taps shake the camera back to its
// rest, and the comfort options hold the shake and flashes back.
#include <gtest/gtest.h>

#include "platform/object/Object.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcess.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "presentation/Accessibility.h"
#include "presentation/CameraShaker.h"
#include "presentation/ColorGradingEffector.h"
#include "presentation/VisualEffects.h"
#include "progress/state/DataManager.h"
#include "scenes/state/SceneManagerMorvel.h"
#include "support/BreakfastWorld.h"

namespace crisp {
namespace {

class EffectsLayerTest : public test::BreakfastWorld {
protected:
    Object& Eye() { return *world->Find("Main Camera"); }
    PostProcessEffect* Post() { return Eye().GetComponent<PostProcessEffect>(); }
    VisualEffects& Fx() { return *world->FindObjectOfType<VisualEffects>(); }
    // The player's options are set in a run after the first: a first run without a save
    // starts its preferences afresh.
    void SecondRun(const std::function<void()>& options) {
        OpenBreakfast();
        Frames(1);
        options();
        world->OpenScene(SceneManagerMorvel::GAMEPLAY);
        game = world->FindObjectOfType<Game>();
    }
};

TEST_F(EffectsLayerTest, AStreakLightsThePictureAndAGoodTapPutsItOut) {
    OpenBreakfast();
    Frames(2);
    ASSERT_NE(Post(), nullptr);
    EXPECT_FALSE(Post()->removed());
    EXPECT_FALSE(Post()->AnyOn());  // at rest the picture is the plain one
    ASSERT_NE(Fx().recordBar, nullptr);
    glm::vec3 rest = Eye().localPosition;
    for (int i = 0; i < 4; ++i) TapAt(0.5f);
    EXPECT_TRUE(Post()->AnyOn());
    EXPECT_TRUE(world->Find("Steam") != nullptr);
    EXPECT_NE(Fx().recordBar->color, Fx().recordBarInitColor);
    EXPECT_TRUE(world->Find("Perfect Particles") != nullptr);
    TapAt(0.5f + (game->Perfect() + game->Normal()) / 4.0f);
    EXPECT_FALSE(Post()->AnyOn());
    EXPECT_EQ(world->Find("Steam"), nullptr);
    Seconds(1.0f);
    EXPECT_EQ(Eye().localPosition, rest);  // every shake ends where it began
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

TEST_F(EffectsLayerTest, PostEffectsTurnedOffTakeTheEffectAwayAndTheRestStays) {
    SecondRun([] { DataManager::SetPostFX(false); });
    Frames(2);
    ASSERT_NE(Post(), nullptr);
    EXPECT_TRUE(Post()->removed());
    for (int i = 0; i < 4; ++i) TapAt(0.5f);
    EXPECT_FALSE(Post()->AnyOn());
    EXPECT_TRUE(world->Find("Steam") != nullptr);
    EXPECT_NE(Fx().recordBar->color, Fx().recordBarInitColor);
}

TEST_F(EffectsLayerTest, ReducedMotionAndFlashingHoldTheShakeAndTheFlashes) {
    SecondRun([] {
        Accessibility::SetReducedMotion(true);
        Accessibility::SetReducedFlashing(true);
    });
    Frames(2);
    glm::vec3 rest = Eye().localPosition;
    ColorGradingEffector& grading = *world->FindObjectOfType<ColorGradingEffector>();
    for (int i = 0; i < 4; ++i) {
        TapAt(0.5f);
        EXPECT_EQ(grading.currentSaturation(), grading.normalSaturation);
        for (int f = 0; f < 5; ++f) {
            Frames(1);
            EXPECT_EQ(Eye().localPosition, rest);
        }
    }
    EXPECT_FALSE(Post()->bloom);
    EXPECT_TRUE(Post()->vignette);
}

}  // namespace
}  // namespace crisp
