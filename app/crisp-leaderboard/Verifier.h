#pragma once
// The check of a submitted score against the replay of the game that made it: the replay
// is read for this build's game, its frame times held to what a real frame can be, and it
// is played headless with the game's own rules on a thread of its own (the game's
// process-wide objects allow one game at a time in a process). The score is verified when
// the game the replay holds ends on it.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/files/Files.h"
#include "platform/replay/Replay.h"

namespace crisp::leaderboard {

struct Verdict {
    enum class Kind { Verified, Refused, Busy };
    Kind kind = Kind::Refused;
    std::string reason;  // why it was refused; one line
};

class Verifier {
public:
    // Two frames in a row last at least this long together: 500 frames a second, more than
    // any display shows the game at (its own unlocked rate is 300). A slowed game, its
    // frames claiming less time than passed, so that the sweep crawls, falls under it.
    static constexpr std::uint32_t MIN_TWO_FRAMES_MICROS = 4000;
    // The longest frame the game steps (FrameTime::MAX_FRAME_SECONDS): a longer one is cut
    // to it when played, so a replay holding one was not written by the game as it played.
    static const std::uint32_t MAX_FRAME_MICROS;
    // The most frames played for one submission: an hour at 120 frames a second, about a
    // second of the verifier's time. A longer run is refused rather than let one request
    // hold the verifier for minutes.
    static constexpr std::size_t MAX_FRAMES = std::size_t{3600} * 120;

    // At most `queued` replays wait for the player's thread; one more is answered Busy.
    explicit Verifier(std::size_t queued = 32);
    ~Verifier();
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;

    // Reads and bounds the replay on the calling thread, then plays it on the verifier's
    // and waits for it. Verified when it plays to `score`.
    Verdict Check(const Bytes& replay, std::int64_t score);

    // What is wrong with a replay that read, before it is played: empty when nothing is.
    static std::string Refusal(const Replay& replay, std::int64_t score);

private:
    void Run();

    std::size_t queued_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace crisp::leaderboard
