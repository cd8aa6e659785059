// What one headless frame of the whole gameplay scene costs with thrown toast about: none,
// 20, 100 and 200 toasts (and 500 and 1,000 at rest: a long perfect streak's pile, whose cost
// per toast should not grow with it), lying at rest on the table or in flight (falling and bouncing),
// and 200 at rest with 40 particle effects alive beside them (a long streak's worth). Only
// World::Step is timed; putting the toasts back in the air every half second, and replaying
// the bursts that ended, are not. Some of the toasts spread over the table slide off its
// edge (counted as fallen; a sixth of them, where a ten-minute streak in sim_throughput
// loses a handful): the physics sets them aside once they are far below it.
//
// BM_PileCostPerToast prints how the cost grows in one run: what a toast at rest adds to a
// frame at 1,000 toasts against what it adds at SMALL_PILE, each the frame (of the quickest
// tenth of a hundred blocks of frames) less the frame of the scene without toast; about 1
// is linear.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include "ParticleLoad.h"
#include "QuietSession.h"
#include "content/Scenes.h"
#include "content/breakfast/Toaster.h"
#include "core/Game.h"
#include "platform/object/Object.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/random/Random.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/World.h"
#include "platform/session/PlatformSession.h"
#include "state/progress/DataManager.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

constexpr float DT = 1.0f / 60.0f;
constexpr int FRAMES_IN_THE_AIR = 30;

struct Scene {
    test::TempFolder folder;
    std::unique_ptr<PlatformSession> session;
    std::unique_ptr<World> world;
    std::vector<Rigidbody*> toasts;
    std::vector<ParticleEffect*> effects;

    explicit Scene(int count) {
        session = std::make_unique<PlatformSession>(bench::QuietSession(folder.path()));
        DataManager::ForgetLoadedData();
        world = std::make_unique<World>();
        session->Attach(*world);
        content::RegisterScenes(*world);
        world->OpenScene("breakfast");
        for (int i = 0; i < 180; ++i) world->Step(DT);  // past the start delay: the sweep runs
        const ObjectTemplate toast = content::breakfast::ThrownToastTemplate();
        for (int i = 0; i < count; ++i) {
            toasts.push_back(world->Instantiate(toast, glm::vec3(0.0f)).GetComponent<Rigidbody>());
        }
    }
    ~Scene() {
        world.reset();
        session.reset();
        DataManager::ForgetLoadedData();
    }

    void AddEffects() { effects = bench::AddParticleLoad(*world, glm::vec3(-0.2f, 0.2f, 0.0f), 0.05f); }
    void ReplayEffects() { bench::ReplayEnded(effects); }

    // Spreads the toasts over the table, a little above it or well up in the air.
    void Throw(float height) {
        using content::breakfast::TABLE_SIZE;
        for (Rigidbody* body : toasts) {
            const float x = Random::Range(-0.4f, 0.4f) * TABLE_SIZE.x;
            const float z = Random::Range(-0.4f, 0.4f) * TABLE_SIZE.z;
            body->gameObject().SetPosition({x, Random::Range(0.3f, 1.0f) * height + 0.1f, z});
            body->SetVelocity({Random::Range(-0.5f, 0.5f), Random::Range(0.0f, 2.0f), Random::Range(-0.5f, 0.5f)});
        }
    }
};

void Frame(benchmark::State& state, bool inFlight, bool withEffects = false) {
    Scene scene(static_cast<int>(state.range(0)));
    scene.Throw(inFlight ? 1.0f : 0.1f);
    if (!inFlight) {
        for (int i = 0; i < 60 * 8; ++i) scene.world->Step(DT);  // until they lie asleep
    }
    if (withEffects) {
        scene.AddEffects();
        for (int i = 0; i < 90; ++i) scene.world->Step(DT);  // every stream at its fullest
    }
    int frame = 0;
    for (auto _ : state) {
        if (inFlight && ++frame % FRAMES_IN_THE_AIR == 0)
            scene.Throw(1.0f);
        if (withEffects)
            scene.ReplayEffects();
        const auto begin = std::chrono::steady_clock::now();
        scene.world->Step(DT);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    int asleep = 0;
    for (Rigidbody* body : scene.toasts) asleep += body->IsSleeping();
    state.counters["asleep"] = asleep;
    state.counters["fallen"] = static_cast<double>(scene.world->System<PhysicsWorld>().FallenCount());
    state.counters["live"] = static_cast<double>(scene.world->System<PhysicsWorld>().LiveCount());
    state.counters["objects"] = static_cast<double>(scene.world->ObjectCount());
    if (withEffects) {
        std::vector<ParticleEffect::Particle> alive;
        for (ParticleEffect* fx : scene.effects) fx->Collect(alive);
        state.counters["particles"] = static_cast<double>(alive.size());
    }
}

void BM_FrameToastsAtRest(benchmark::State& state) {
    Frame(state, false);
}
void BM_FrameToastsInFlight(benchmark::State& state) {
    Frame(state, true);
}
void BM_FrameToastsAtRestWithEffects(benchmark::State& state) {
    Frame(state, false, true);
}

constexpr int SMALL_PILE = 150;
// Frames are timed in blocks of six, a tenth of a second and five physics steps each, so
// that every block does the same work.
constexpr int BLOCK_FRAMES = 6;
constexpr int TIMED_BLOCKS = 100;
constexpr int ROUNDS = 3;

// Its own function, so that callgrind can count it alone (--toggle-collect).
[[gnu::noinline]] double TimedFrames(World& world) {
    std::vector<double> us;
    for (int block = 0; block < TIMED_BLOCKS; ++block) {
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < BLOCK_FRAMES; ++i) world.Step(DT);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count() /
                     BLOCK_FRAMES);
    }
    // The same work every block: the quickest tenth is what it costs, the rest is what else
    // the machine was doing.
    std::nth_element(us.begin(), us.begin() + static_cast<std::ptrdiff_t>(us.size() / 10), us.end());
    return us[us.size() / 10];
}

// A frame, in microseconds, of a scene of `count` toasts lying at rest: all asleep
// or fixed (a larger heap takes longer to settle; until then a frame solves its wobbling
// part, which is not what a pile at rest costs).
double RestingFrameUs(int count) {
    Scene scene(count);
    scene.Throw(0.1f);
    const PhysicsWorld& physics = scene.world->System<PhysicsWorld>();
    for (int i = 0; i < 60 * 8 || (physics.LiveCount() > 0 && i < 60 * 40); ++i) scene.world->Step(DT);
    return TimedFrames(*scene.world);
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_PileCostPerToast(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<double> none, small, large, ratio;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        // Rounds of the three scenes in turn, so that a busy spell of the machine falls on each.
        for (int round = 0; round < ROUNDS; ++round) {
            none.push_back(RestingFrameUs(0));
            small.push_back((RestingFrameUs(SMALL_PILE) - none.back()) / SMALL_PILE);
            large.push_back((RestingFrameUs(count) - none.back()) / count);
            ratio.push_back(large.back() / small.back());
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    state.counters["frame_us_without_toast"] = Median(none);
    state.counters["us_per_toast_at_150"] = Median(small);
    state.counters["us_per_toast_at_N"] = Median(large);
    state.counters["ratio"] = Median(ratio);
}

BENCHMARK(BM_FrameToastsAtRest)
    ->Arg(0)
    ->Arg(20)
    ->Arg(100)
    ->Arg(200)
    ->Arg(500)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameToastsInFlight)->Arg(0)->Arg(20)->Arg(100)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameToastsAtRestWithEffects)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PileCostPerToast)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace crisp

BENCHMARK_MAIN();
