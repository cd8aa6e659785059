// Size and colour over a particle's life follow their curves, and never leave what can be
// drawn: no negative size, no colour outside 0..1.
#include <gtest/gtest.h>

#include "platform/object/Object.h"
#include "platform/render/ParticleEffect.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

class ParticleCurvesTest : public test::TestWorld {
protected:
    ParticleEffect& Burst() {
        ParticleEffect& fx = world->CreateObject("Burst").AddComponent<ParticleEffect>();
        fx.duration = 0.0f;
        fx.burst = 5;
        fx.lifetime = 1.0f;
        fx.lifetimeRandomness = 0.0f;
        fx.startSize = 0.1f;
        fx.endSize = 0.2f;
        fx.startColor = glm::vec4(0.2f, 0.2f, 0.2f, 1.0f);
        fx.endColor = glm::vec4(0.6f, 0.6f, 0.6f, 0.0f);
        return fx;
    }
    std::vector<ParticleEffect::Particle> At(ParticleEffect& fx, float seconds) {
        Seconds(seconds);
        std::vector<ParticleEffect::Particle> out;
        fx.Collect(out);
        return out;
    }
};

TEST_F(ParticleCurvesTest, WithoutCurvesTheRunIsStraightAndCurvesBendIt) {
    ParticleEffect& plain = Burst();
    ParticleEffect& swell = Burst();
    swell.sizeOverLife = Curve({{0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 2.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
    swell.colorOverLife = Curve::Constant(0.0f);  // keeps its first colour all its life
    Frames(1);                                    // both start playing
    float age = 0.5f - DT;
    std::vector<ParticleEffect::Particle> a = At(plain, age);
    std::vector<ParticleEffect::Particle> b;
    swell.Collect(b);
    ASSERT_EQ(a.size(), 5u);
    ASSERT_EQ(b.size(), 5u);
    float t = plain.elapsed();
    EXPECT_NEAR(a[0].size, 0.1f + 0.1f * t, 1e-4f);
    EXPECT_NEAR(b[0].size, 0.1f + 0.1f * swell.sizeOverLife->Evaluate(t), 1e-4f);
    EXPECT_GT(b[0].size, 0.25f);  // swollen past its end size half way
    EXPECT_NEAR(b[0].color.a, 1.0f, 1e-6f);
    EXPECT_NEAR(a[0].color.a, 1.0f - t, 1e-4f);
}

TEST_F(ParticleCurvesTest, OvershootingCurvesAreKeptDrawable) {
    ParticleEffect& fx = Burst();
    fx.sizeOverLife = Curve::Linear(0.0f, 0.0f, 1.0f, -5.0f);  // shrinks through nothing
    fx.colorOverLife = Curve::Linear(0.0f, 0.0f, 1.0f, 4.0f);  // brightens past white
    Frames(1);
    for (const ParticleEffect::Particle& p : At(fx, 0.8f)) {
        EXPECT_EQ(p.size, 0.0f);
        for (int k = 0; k < 4; ++k) {
            EXPECT_GE(p.color[k], 0.0f);
            EXPECT_LE(p.color[k], 1.0f);
        }
    }
}

}  // namespace
}  // namespace crisp
