// crisp-sim's throughput: simulated frames per second over a long scripted session of the
// gameplay scene, with its Game alone and with the whole scene, and over ten minutes of a
// perfect streak played by the automatic tapper (every thrown toast stays: some 1,400 at the
// end, with how many lie fixed and how many fell off the table). Each iteration is one whole
// session, as the program runs it (user folder, scene, script), without printing.
#include <benchmark/benchmark.h>

#include <sstream>

#include "core/Game.h"
#include "crisp-sim/Session.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/World.h"

namespace crisp {
namespace {

// Games of five perfects, a good and a burnt, each restarted, then a long stretch of sweep.
std::vector<sim::Command> LongSession(int games, long idleFrames) {
    std::ostringstream script;
    for (int g = 0; g < games; ++g) {
        script << "tap-when perfect\ntap-when perfect\ntap-when perfect\ntap-when perfect\ntap-when perfect\n"
                  "tap-when good\ntap-when burnt\nseconds 1\nrestart\n";
    }
    script << "frames " << idleFrames << "\nstate\n";
    std::istringstream in(script.str());
    std::vector<sim::Command> commands;
    sim::ParseScript(in, commands);
    return commands;
}

void BM_SimSession(benchmark::State& state, bool gameAlone, int games, long idleFrames) {
    const auto commands = LongSession(games, idleFrames);
    sim::Options options;
    if (gameAlone) {
        options.registerScenes = [](World& w) {
            w.RegisterScene("breakfast", [](World& s) { s.CreateObject("Game").AddComponent<Game>(); });
        };
    }
    std::uint64_t frames = 0;
    for (auto _ : state) {
        std::ostringstream sink;
        sim::Session session(options, sink, sink);
        if (session.Run(commands) != sim::EXIT_OK)
            state.SkipWithError("the session failed");
        frames += session.framesStepped();
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_SimSession, game_alone, true, 200, 2'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SimSession, breakfast, false, 20, 20'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PerfectStreak(benchmark::State& state) {
    std::istringstream in("seconds 600\nstate\n");
    std::vector<sim::Command> commands;
    sim::ParseScript(in, commands);
    sim::Options options;
    options.autoplay = "perfect";
    std::uint64_t frames = 0;
    for (auto _ : state) {
        std::ostringstream sink;
        sim::Session session(options, sink, sink);
        if (session.Run(commands) != sim::EXIT_OK)
            state.SkipWithError("the session failed");
        frames += session.framesStepped();
        if (sink.str().find("thrownToasts=") == std::string::npos)
            state.SkipWithError("no state line");
        // What the pile became: fixed at rest, and fallen off the table out of the scene.
        const PhysicsWorld& physics = session.world().System<PhysicsWorld>();
        state.counters["fixed"] = static_cast<double>(physics.FixedCount());
        state.counters["fallen"] = static_cast<double>(physics.FallenCount());
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PerfectStreak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace crisp

BENCHMARK_MAIN();
