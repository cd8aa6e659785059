// The graphics quality level: what auto picks for the renderer found, which choice wins, and
// that a change is seen by the renderer's version check.
#include <gtest/gtest.h>

#include "platform/prefs/Prefs.h"
#include "platform/render/Quality.h"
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
        {"llvmpipe (LLVM 15.0.6, 256 bits)", QualityLevel::Low, "software renderer llvmpipe: low"},
        {"softpipe", QualityLevel::Low, "software renderer softpipe: low"},
        {"Mesa DRI Swrast", QualityLevel::Low, "software renderer Mesa DRI Swrast: low"},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", QualityLevel::High,
         "hardware renderer AMD Radeon RX 6600: high"},
        {"Mali-G78", QualityLevel::High, "hardware renderer Mali-G78: high"},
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
    EXPECT_EQ(Quality::Reason(), "software renderer llvmpipe: low");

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

}  // namespace
}  // namespace crisp
