// What checking a submitted score costs the leaderboard server: one replay of a five-minute
// game (18,000 frames at 60 a second, a steady player tapping every sweep) played headless
// with the game's own rules, as crisp-leaderboard plays a submission's replay. The floor
// beside it is the same replay read from its bytes alone. Pin it (taskset -c N): one
// verification's CPU time and, from it, how many a second one core checks.
#include <benchmark/benchmark.h>

#include "common/Playback.h"
#include "platform/files/Files.h"
#include "platform/replay/Replay.h"

namespace crisp {
namespace {

const Bytes& FiveMinutes() {
    static const Bytes bytes = [] {
        playback::SteadyGame game;
        game.frames = 18'000;
        return playback::RecordSteadyGame(game).Encode();
    }();
    return bytes;
}

void BM_ReadReplay(benchmark::State& state) {
    const Bytes& bytes = FiveMinutes();
    for (auto _ : state) {
        Replay replay;
        if (!Replay::Decode(bytes, replay, playback::GameVersion()).ok())
            state.SkipWithError("the replay does not read");
        benchmark::DoNotOptimize(replay.frames.data());
    }
}
BENCHMARK(BM_ReadReplay)->Unit(benchmark::kMillisecond);

void BM_VerifyFiveMinutes(benchmark::State& state) {
    const Bytes& bytes = FiveMinutes();
    Replay replay;
    if (!Replay::Decode(bytes, replay, playback::GameVersion()).ok()) {
        state.SkipWithError("the replay does not read");
        return;
    }
    std::int64_t score = 0;
    for (auto _ : state) {
        Replay copy;
        Replay::Decode(bytes, copy, playback::GameVersion());
        playback::Options options;
        options.writeFiles = false;  // as the server plays it
        if (Files::Exists("/dev/shm/"))
            options.scratchIn = "/dev/shm/";
        const playback::Played played = playback::Play(copy, options);
        if (!played.ok || played.score != *replay.score)
            state.SkipWithError("the replay does not play to its score");
        score = played.score;
    }
    state.counters["score"] = static_cast<double>(score);
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["frames"] = static_cast<double>(replay.frames.size());
    state.counters["verified/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyFiveMinutes)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace crisp

BENCHMARK_MAIN();
