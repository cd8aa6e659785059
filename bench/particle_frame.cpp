// What one headless frame costs with 40 particle effects alive (looping streams and bursts
// restarted as they end), and what gathering all their living particles for a draw costs
// on top: the work the desktop renderer does on the CPU before its one draw per blend.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ParticleLoad.h"
#include "QuietSession.h"
#include "platform/object/Object.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/World.h"
#include "platform/session/PlatformSession.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

constexpr float DT = 1.0f / 60.0f;

struct Scene {
    test::TempFolder folder;
    std::unique_ptr<PlatformSession> session;
    std::unique_ptr<World> world;
    std::vector<ParticleEffect*> effects;

    Scene() {
        session = std::make_unique<PlatformSession>(bench::QuietSession(folder.path()));
        world = std::make_unique<World>();
        session->Attach(*world);
        effects = bench::AddParticleLoad(*world, glm::vec3(0.0f), 0.2f);
        for (int i = 0; i < 90; ++i) world->Step(DT);  // every stream at its fullest
    }
    void Replay() { bench::ReplayEnded(effects); }
};

void BM_HeadlessFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.world->Step(DT);
        state.PauseTiming();
        scene.Replay();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HeadlessFrame);

void BM_FrameAndGather(benchmark::State& state) {
    Scene scene;
    std::vector<ParticleEffect::Particle> particles;
    std::size_t alive = 0;
    for (auto _ : state) {
        scene.world->Step(DT);
        particles.clear();
        for (ParticleEffect* fx : scene.effects) fx->Collect(particles);
        alive = particles.size();
        benchmark::DoNotOptimize(particles.data());
        state.PauseTiming();
        scene.Replay();
        state.ResumeTiming();
    }
    state.counters["particles"] = static_cast<double>(alive);
}
BENCHMARK(BM_FrameAndGather);

}  // namespace
}  // namespace crisp

BENCHMARK_MAIN();
