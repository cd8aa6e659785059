// The graphics quality level: what auto picks for the renderer found, which choice wins, and
// that a change is seen by the renderer's version check.
#include <gtest/gtest.h>

#include "platform/prefs/Prefs.h"
#include "platform/render/Quality.h"
#include "platform/render/QualityGovernor.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

class QualityTest : public test::TestWorld {
protected:
    void SetUp() override { Quality::Reset(); }
    void TearDown() override { Quality::Reset(); }
};

TEST_F(QualityTest, AutoGivesLowOnSoftwareRenderersOnlyAndSaysWhy) {
    struct Case {
        const char* renderer;
        QualityLevel level;
        const char* reason;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", QualityLevel::Low,
         "software renderer llvmpipe: low at 0.35 (measuring the frame)"},
        {"softpipe", QualityLevel::Low, "software renderer softpipe: low at 0.35 (measuring the frame)"},
        {"Mesa DRI Swrast", QualityLevel::Low, "software renderer Mesa DRI Swrast: low at 0.35 (measuring the frame)"},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", QualityLevel::High,
         "hardware renderer AMD Radeon RX 6600: high at 1.00 (measuring the frame)"},
        {"Mali-G78", QualityLevel::High, "hardware renderer Mali-G78: high at 1.00 (measuring the frame)"},
        // A browser's WebGL, named through ANGLE.
        {"ANGLE (Mesa/X.org, llvmpipe (LLVM 15.0.6 256 bits), OpenGL ES 3.2)", QualityLevel::Low,
         "software renderer ANGLE on llvmpipe: low at 0.35 (measuring the frame)"},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)",
         QualityLevel::Low, "software renderer ANGLE on SwiftShader: low at 0.35 (measuring the frame)"},
        {"ANGLE (NVIDIA, NVIDIA GeForce RTX 3060 Direct3D11 vs_5_0 ps_5_0, D3D11)", QualityLevel::High,
         "hardware renderer ANGLE: high at 1.00 (measuring the frame)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderer);
        Quality::ReportRenderer(c.renderer);
        EXPECT_EQ(Quality::Level(), c.level);
        EXPECT_EQ(Quality::Reason(), c.reason);
    }
}

TEST_F(QualityTest, TheStoredChoiceBeatsDetectionAndTheRunsChoiceLastsUntilThePlayerChooses) {
    Quality::ReportRenderer("llvmpipe (LLVM 15.0.6, 256 bits)");
    EXPECT_EQ(Quality::Chosen(), QualityChoice::Auto);  // never set
    Quality::Choose(QualityChoice::High);
    EXPECT_EQ(Prefs::GetString(Quality::PREFS_GRAPHICS_QUALITY), "high");
    EXPECT_EQ(Quality::Level(), QualityLevel::High);
    EXPECT_EQ(Quality::Reason(), "chosen in settings: high");

    Quality::SetRunChoice(QualityChoice::Medium);
    EXPECT_EQ(Quality::Level(), QualityLevel::Medium);
    EXPECT_EQ(Quality::Reason(), "chosen on the command line: medium");
    EXPECT_EQ(Prefs::GetString(Quality::PREFS_GRAPHICS_QUALITY), "high");  // not stored

    Quality::Choose(QualityChoice::Auto);
    EXPECT_EQ(Quality::Level(), QualityLevel::Low);
    EXPECT_EQ(Quality::Reason(), "software renderer llvmpipe: low at 0.35 (measuring the frame)");

    // A stored value that means nothing is auto.
    Prefs::SetString(Quality::PREFS_GRAPHICS_QUALITY, "ultra");
    EXPECT_EQ(Quality::Chosen(), QualityChoice::Auto);
}

TEST_F(QualityTest, EveryChangeOfTheLevelMovesTheVersion) {
    int seen = Quality::Version();
    auto moved = [&] {
        int now = Quality::Version();
        bool changed = now != seen;
        seen = now;
        return changed;
    };
    EXPECT_FALSE(moved());
    Quality::ReportRenderer("llvmpipe");
    EXPECT_TRUE(moved());
    Quality::Choose(QualityChoice::High);
    EXPECT_TRUE(moved());
    Quality::SetRunChoice(QualityChoice::Low);
    EXPECT_TRUE(moved());
    Quality::SetRunChoice(std::nullopt);
    EXPECT_TRUE(moved());
    // The preferences wiped by a progress reset take the choice with them.
    Prefs::DeleteAll();
    EXPECT_TRUE(moved());
    EXPECT_EQ(Quality::Level(), QualityLevel::Low);
    EXPECT_FALSE(moved());
}

TEST_F(QualityTest, AutoStepsByTheFramesReportedAndAChosenLevelOrAFixedStepRunDoesNot) {
    auto feed = [](double ms, int frames) {
        for (int i = 0; i < frames; ++i) Quality::ReportFrame(ms);
    };
    const int windows = QualityGovernor::SETTLE + 2 * QualityGovernor::WINDOW;  // enough to step once
    Quality::ReportRenderer("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)");
    int version = Quality::Version();
    feed(30.0, windows);
    EXPECT_EQ(Quality::Level(), QualityLevel::High);
    EXPECT_EQ(Quality::SceneScale(), 0.85f);
    EXPECT_NE(Quality::Version(), version);  // the renderer makes its images again
    EXPECT_EQ(Quality::Reason(),
              "hardware renderer AMD Radeon RX 6600: high at 0.85 (frames 30.0 ms over 16.7: one step down)");

    // A level chosen keeps its own scale, whatever the frames; back on auto, the step is where it was.
    Quality::SetRunChoice(QualityChoice::Low);
    feed(30.0, 4 * windows);
    EXPECT_EQ(Quality::Level(), QualityLevel::Low);
    EXPECT_EQ(Quality::SceneScale(), Quality::ProfileOf(QualityLevel::Low).renderScale);
    Quality::SetRunChoice(std::nullopt);
    EXPECT_EQ(Quality::SceneScale(), 0.85f);

    // A restart leaves the frames after it out; a run of fixed steps holds the step.
    Quality::ReportRestart();
    feed(1000.0, QualityGovernor::SETTLE);
    EXPECT_EQ(Quality::SceneScale(), 0.85f);
    Quality::SetAdaptive(false);
    feed(30.0, 4 * windows);
    EXPECT_EQ(Quality::SceneScale(), 0.85f);
    EXPECT_EQ(Quality::Reason(), "hardware renderer AMD Radeon RX 6600: high at 0.85 (held for a run of fixed steps)");
    Quality::SetAdaptive(true);
    feed(30.0, windows);
    EXPECT_EQ(Quality::SceneScale(), 0.7f);
}

TEST_F(QualityTest, NamesRoundTripAndLowerLevelsNeverCostMore) {
    for (QualityChoice c : {QualityChoice::Auto, QualityChoice::Low, QualityChoice::Medium, QualityChoice::High})
        EXPECT_EQ(Quality::ChoiceFromName(Quality::NameOf(c)), c);
    EXPECT_FALSE(Quality::ChoiceFromName("Low"));
    EXPECT_FALSE(Quality::ChoiceFromName(""));
    QualityProfile low = Quality::ProfileOf(QualityLevel::Low), medium = Quality::ProfileOf(QualityLevel::Medium),
                   high = Quality::ProfileOf(QualityLevel::High);
    EXPECT_LT(low.samples, medium.samples);
    EXPECT_LE(medium.samples, high.samples);
    EXPECT_LE(low.shadowMapSize, medium.shadowMapSize);
    EXPECT_LE(low.renderScale, medium.renderScale);
    EXPECT_EQ(high.renderScale, 1.0f);
    EXPECT_TRUE(high.blur && high.bloom && high.sharpen);
}

TEST_F(QualityTest, TheSceneImageFollowsTheScaleAndIsKeptWithinTheBoundOnAHugeScreen) {
    struct Case {
        glm::ivec2 screen;
        float scale;
        glm::ivec2 image;
        bool kept;
    };
    const Case cases[] = {
        {{540, 960}, 1.0f, {540, 960}, false},
        {{540, 960}, 0.7f, {378, 672}, false},
        {{1, 1}, 0.5f, {1, 1}, false},              // never an empty image
        {{1440, 2560}, 1.0f, {1440, 2560}, false},  // at the bound: whole
        {{8000, 8000}, 1.0f, {2560, 2560}, true},
        {{8000, 8000}, 0.7f, {1792, 1792}, true},  // each step of auto's still costs less
        {{8000, 8000}, 0.5f, {1280, 1280}, true},
        {{2160, 3840}, 1.0f, {1440, 2560}, true},  // portrait 4K: same shape
        {{7680, 1000}, 1.0f, {2560, 333}, true},   // landscape, rounded
        {{100000, 10}, 0.5f, {1280, 1}, true},     // a sliver stays a pixel thick
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " at " << c.scale);
        bool kept = !c.kept;
        glm::ivec2 image = Quality::SceneImageSize(c.screen, c.scale, &kept);
        EXPECT_EQ(image, c.image);
        EXPECT_EQ(kept, c.kept);
        EXPECT_LE(std::max(image.x, image.y), Quality::MAX_SCENE_SIDE);
    }
}

}  // namespace
}  // namespace crisp
