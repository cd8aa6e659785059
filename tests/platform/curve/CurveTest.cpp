// Authored curves: Hermite pieces between keys, held flat outside them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/curve/Curve.h"

namespace crisp {
namespace {

TEST(CurveTest, TheStraightDefaultRunsFromZeroToOneAndHoldsBeyond) {
    Curve c = Curve::Linear01();
    struct Case {
        float at, value;
    } cases[] = {{-5.0f, 0.0f}, {0.0f, 0.0f}, {0.1f, 0.1f}, {0.5f, 0.5f}, {0.9f, 0.9f}, {1.0f, 1.0f}, {3.0f, 1.0f}};
    for (const Case& k : cases) EXPECT_NEAR(c.Evaluate(k.at), k.value, 1e-6f) << k.at;
    EXPECT_EQ(c.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0.0f);  // never spreads not-a-number
    // Through other points, and a line back down.
    Curve down = Curve::Linear(2.0f, 10.0f, 4.0f, 0.0f);
    EXPECT_NEAR(down.Evaluate(3.0f), 5.0f, 1e-5f);
    EXPECT_EQ(down.Evaluate(0.0f), 10.0f);
    EXPECT_EQ(down.Evaluate(9.0f), 0.0f);
}

TEST(CurveTest, TangentsShapeThePieceAsSlopesPerUnitOfTime) {
    // Flat ends: the smoothstep.
    Curve ease = Curve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6f);
    // Slope 2 at both ends of a piece two long from 0 to 4 is the straight line.
    Curve line({{0.0f, 0.0f, 2.0f, 2.0f}, {2.0f, 4.0f, 2.0f, 2.0f}});
    EXPECT_NEAR(line.Evaluate(0.5f), 1.0f, 1e-5f);
    EXPECT_NEAR(line.Evaluate(1.5f), 3.0f, 1e-5f);
    // Overshoot between keys belongs to the curve; only outside its keys is it held.
    Curve bump({{0.0f, 0.0f, 0.0f, 6.0f}, {1.0f, 1.0f, 6.0f, 0.0f}});
    EXPECT_GT(bump.Evaluate(0.2f), 0.2f);
    // An infinite tangent is a step.
    Curve step({{0.0f, 1.0f, 0.0f, std::numeric_limits<float>::infinity()}, {1.0f, 2.0f, 0.0f, 0.0f}});
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 2.0f);
}

TEST(CurveTest, KeysAreKeptInTimeOrderAndOneTimeHoldsOneKey) {
    Curve c({{1.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 3.0f, 0.0f, 0.0f}});
    ASSERT_EQ(c.keys().size(), 3u);
    EXPECT_EQ(c.keys()[0].time, 0.0f);
    EXPECT_EQ(c.keys()[2].time, 1.0f);
    EXPECT_EQ(c.Evaluate(0.5f), 3.0f);
    c.AddKey({0.5f, 7.0f, 0.0f, 0.0f});
    EXPECT_EQ(c.keys().size(), 3u);
    EXPECT_EQ(c.Evaluate(0.5f), 7.0f);
    EXPECT_EQ(Curve().Evaluate(0.3f), 0.0f);
    EXPECT_EQ(Curve::Constant(0.4f).Evaluate(-2.0f), 0.4f);
    EXPECT_EQ(Curve::Linear(1.0f, 2.0f, 1.0f, 5.0f).Evaluate(0.0f), 5.0f);  // no span: its end
}

}  // namespace
}  // namespace crisp
