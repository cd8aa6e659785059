#pragma once
// A replay played headless with the game's own rules: the same scenes, services and files
// the run began with, each frame stepped with its recorded time and input. crisp-sim
// --replay and the leaderboard server's check of a submitted score both play through here.
//
// One replay plays at a time in a process: the game keeps process-wide objects (the user
// folders, the clock, the preferences, the save record), which a run sets up and takes
// down again.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/replay/Replay.h"

namespace crisp {
class World;
}  // namespace crisp

namespace crisp::playback {

// This build's version ("0.1.0"), the one its replays carry and the one it plays.
std::string GameVersion();

struct Options {
    bool echoLog = false;  // the game's log lines on standard output too
    // After each scene is built (the first and every reload), before the run looks for
    // its Game: a trace follows it here, the automatic tapper joins it.
    std::function<void(World&)> sceneBuilt;
    // Whether the save record and the preferences are written as the game writes them. A
    // check of the score alone needs neither file: the game reads each once, at the start.
    bool writeFiles = true;
    // Where the run's temporary user folder is made (ending in a separator); the system's
    // temporary folder when empty. A folder in memory (/dev/shm/) spares a check the disk.
    std::string scratchIn;
};

struct Played {
    bool ok = false;         // false: the replay could not be played; `problem` says why
    std::string problem;     // one line
    std::int64_t score = 0;  // the last scene's Game at the end; 0 without one
    std::size_t frames = 0;  // stepped
};

// Plays `replay` (read for this build) to its last frame, or until the game quits, on a
// fresh temporary user folder holding the files it began with, removed afterwards.
Played Play(const Replay& replay, const Options& options = {});

// For tests and benchmarks: a run of the breakfast scene recorded headless as the game
// records one, `frames` frames of `micros` each, tapped through the input by a steady
// player `delayFrames` frames after the sweep enters the good window; the score it ended
// on is recorded.
struct SteadyGame {
    std::uint64_t seed = 1;
    std::size_t frames = 600;
    std::uint32_t micros = 16667;
    int delayFrames = 1;
    std::int64_t clockTicks = 639'000'000'000'000'000;  // 2026
};
Replay RecordSteadyGame(const SteadyGame& game);

}  // namespace crisp::playback
