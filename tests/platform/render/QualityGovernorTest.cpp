// Auto quality's steps: sequences of frame times fed in, and the steps they lead to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/QualityGovernor.h"

namespace crisp {
namespace {

using G = QualityGovernor;
constexpr double SLOW = 24.0, FAST = 9.0, EDGE = 15.0, AWFUL = 80.0;  // ms

// A stretch of frames: `windows` whole windows of `ms`, each after the frames a step or a
// restart leaves out (at `ms` too).
struct Frames {
    double ms;
    int windows;
    bool restart = false;  // a scene load first: its frames are left out
};

// Feeds the runs and lists the rungs moved to, in order.
std::vector<int> Moves(G& g, const std::vector<Frames>& runs) {
    std::vector<int> moves;
    auto feed = [&](double ms) {
        if (g.Frame(ms))
            moves.push_back(g.rung());
    };
    for (const Frames& r : runs) {
        if (r.restart)
            g.Restart();
        for (int w = 0; w < r.windows; ++w) {
            while (g.settling()) feed(r.ms);
            for (int i = 0; i < G::WINDOW; ++i) feed(r.ms);
        }
        while (r.restart && g.settling()) feed(r.ms);
    }
    return moves;
}

TEST(QualityGovernorTest, TheLadderStepsTheScaleThenTheLevelAndEachStepCostsLess) {
    using L = QualityLevel;
    const std::vector<QualityStep> hardware = {{L::High, 1.0f},   {L::High, 0.85f}, {L::High, 0.7f}, {L::High, 0.5f},
                                               {L::Medium, 0.5f}, {L::Low, 0.5f},   {L::Low, 0.35f}};
    const std::vector<QualityStep> software = {{L::High, 1.0f}, {L::Medium, 1.0f}, {L::Low, 1.0f}, {L::Low, 0.85f},
                                               {L::Low, 0.7f},  {L::Low, 0.5f},    {L::Low, 0.35f}};
    EXPECT_EQ(G::Ladder(L::High), hardware);
    EXPECT_EQ(G::Ladder(L::Low), software);
    for (L home : {L::High, L::Medium, L::Low}) {
        std::vector<QualityStep> ladder = G::Ladder(home);
        for (std::size_t i = 1; i < ladder.size(); ++i) {
            // Never a better level, and never a larger image, below a step.
            EXPECT_GE(static_cast<int>(ladder[i - 1].level), static_cast<int>(ladder[i].level));
            EXPECT_GE(ladder[i - 1].scale, ladder[i].scale);
            EXPECT_FALSE(ladder[i - 1] == ladder[i]);
        }
    }
    // A start that is not on the ladder takes the nearest step of its level.
    EXPECT_EQ(G(L::Low, {L::Low, 0.75f}).step(), (QualityStep{L::Low, 0.7f}));
    EXPECT_EQ(G(L::High, {L::Medium, 1.0f}).step(), (QualityStep{L::Medium, 0.5f}));
}

TEST(QualityGovernorTest, FrameSequencesLeadToTheirSteps) {
    struct Case {
        const char* name;
        int start;  // rung of the hardware ladder
        std::vector<Frames> runs;
        std::vector<int> moves;
    };
    const Case cases[] = {
        {"fast on the best step stays", 0, {{FAST, 40}}, {}},
        {"frames on the target hold", 2, {{EDGE, 40}}, {}},
        {"one slow window is not enough", 0, {{SLOW, 1}, {EDGE, 1}, {SLOW, 1}, {EDGE, 1}}, {}},
        {"two slow windows step down once", 0, {{SLOW, 2}}, {1}},
        {"still slow, the next step after two more", 0, {{SLOW, 2}, {SLOW, 2}}, {1, 2}},
        {"far too slow steps each window", 0, {{AWFUL, 1}, {AWFUL, 1}, {AWFUL, 1}}, {1, 2, 3}},
        {"the cheapest step is the floor", 6, {{AWFUL, 10}}, {}},
        {"headroom climbs after six windows", 3, {{FAST, 5}, {EDGE, 1}, {FAST, 6}}, {2}},
        {"five windows of headroom are not enough", 3, {{FAST, 5}}, {}},
        // Up, too slow there, down again: the climb back waits twice as long, then four times.
        {"a failed climb waits twice as long",
         3,
         {{FAST, 6}, {SLOW, 2}, {FAST, 11}, {FAST, 1}, {SLOW, 2}, {FAST, 23}, {FAST, 1}},
         {2, 3, 2, 3, 2}},
        // A scene's first frames cost what loading it cost: they are left out.
        {"a scene load's frames are not counted",
         0,
         {{EDGE, 1}, {AWFUL, 0, true}, {EDGE, 1}, {AWFUL, 0, true}, {EDGE, 1}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G g(QualityLevel::High, G::Ladder(QualityLevel::High)[static_cast<std::size_t>(c.start)]);
        EXPECT_EQ(Moves(g, c.runs), c.moves);
    }
}

TEST(QualityGovernorTest, TheFirstFramesOfAStepAndTheMedianLeaveOutSpikes) {
    G g(QualityLevel::High, {QualityLevel::High, 1.0f});
    // A window whose slow frames are under half of it has a fast median.
    for (int i = 0; i < G::SETTLE + 4 * G::WINDOW; ++i) EXPECT_FALSE(g.Frame(i % 3 == 0 ? AWFUL : EDGE));
    EXPECT_EQ(g.rung(), 0);
    // After a step the rebuilt frames do not count against the new step.
    for (int i = 0; i < 2 * G::WINDOW; ++i) g.Frame(SLOW);
    ASSERT_EQ(g.rung(), 1);
    for (int i = 0; i < G::SETTLE; ++i) EXPECT_FALSE(g.Frame(1000.0));
    for (int i = 0; i < 4 * G::WINDOW; ++i) EXPECT_FALSE(g.Frame(EDGE));
    EXPECT_EQ(g.rung(), 1);
}

TEST(QualityGovernorTest, TheReasonSaysWhatTheFramesDid) {
    G g(QualityLevel::High, {QualityLevel::High, 1.0f});
    EXPECT_EQ(g.Reason(), "measuring the frame");
    Moves(g, {{EDGE, 1}});
    EXPECT_EQ(g.Reason(), "frames 15.0 ms against 16.7: holding");
    Moves(g, {{SLOW, 2}});
    EXPECT_EQ(g.Reason(), "frames 24.0 ms over 16.7: one step down");
    Moves(g, {{FAST, 6}});
    EXPECT_EQ(g.Reason(), "frames 9.0 ms under 16.7: one step up");
    // Another frame to hold: what is slow at 60 a second holds at 30.
    G thirty(QualityLevel::High, {QualityLevel::High, 1.0f}, 1000.0 / 30.0);
    EXPECT_TRUE(Moves(thirty, {{SLOW, 4}}).empty());
    EXPECT_EQ(thirty.Reason(), "frames 24.0 ms against 33.3: holding");
    G bottom(QualityLevel::High, {QualityLevel::Low, G::LAST_SCALE});
    Moves(bottom, {{AWFUL, 1}});
    EXPECT_EQ(bottom.Reason(), "frames 80.0 ms over 16.7 on the cheapest step");
}

}  // namespace
}  // namespace crisp
