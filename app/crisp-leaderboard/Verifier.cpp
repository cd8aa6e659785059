/*
 * Judges a submitted score by its replay in two stages. Check decodes the replay and runs the
 * cheap tests of Refusal on the calling thread, then queues a game for the one thread that Run
 * keeps, and blocks until the result comes back through a promise. Callers and that thread share
 * the queue and the stopping flag under one mutex, which is released while a game plays. A score
 * passes only when the number submitted, the one recorded and the one played all agree.
 */
#include "Verifier.h"

#include <future>

#include "common/Playback.h"
#include "platform/time/Time.h"

namespace crisp::leaderboard {
namespace {

// Cuts rather than rounds: 3999 gives "3.9 ms", so a pair refused for being under 4000 does not
// print as the limit itself.
std::string Millis(std::uint32_t micros) {
    const std::string whole = std::to_string(micros / 1000), tenths = std::to_string(micros / 100 % 10);
    return whole + "." + tenths + " ms";
}

bool Pauses(const ReplayFrame& frame) {
    for (const ReplayEvent& e : frame.events)
        if (e.appPause && *e.appPause)
            return true;
    return false;
}

}  // namespace

const std::uint32_t Verifier::MAX_FRAME_MICROS = Replay::Micros(FrameTime::MAX_FRAME_SECONDS);

// thread_ is the last member declared, so Run starts only once the lock, the queue and the flag it
// uses exist.
Verifier::Verifier(std::size_t queued) : queued_(queued), thread_([this] { Run(); }) {}

Verifier::~Verifier() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Set under lock_, or Run could test the flag just before, miss the wake-up and sleep on
        // while the join waits.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Verifier::Run() {
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty())
            return;  // stopping, and every job taken has been done
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Unlocked so that callers can queue, or be told Busy, while a game plays; the job in hand
        // has left jobs_ and no longer counts towards queued_.
        lock.unlock();
        job();
        lock.lock();
    }
}

std::string Verifier::Refusal(const Replay& replay, std::int64_t score) {
    if (!replay.autoplay.empty())
        return "the replay was played by the automatic tapper (" + replay.autoplay + "), not by a player";
    if (!replay.score)
        return "the replay holds no score";
    if (*replay.score != score)
        return "the replay records a score of " + std::to_string(*replay.score) + ", not the " + std::to_string(score) +
               " submitted";
    if (replay.frames.size() > MAX_FRAMES)
        return "the replay holds " + std::to_string(replay.frames.size()) + " frames, more than the server plays (" +
               std::to_string(MAX_FRAMES) + ")";
    // The game records each frame's time as it stepped it; the first frame's is only the
    // start-up's, and a frame of no time is the still frame that tells the game it pauses.
    for (std::size_t i = 0; i < replay.frames.size(); ++i) {
        const ReplayFrame& f = replay.frames[i];
        if (f.micros > MAX_FRAME_MICROS)
            return "frame " + std::to_string(i + 1) + " lasts " + Millis(f.micros) +
                   ", longer than the game steps one (" + Millis(MAX_FRAME_MICROS) + ")";
        if (f.micros == 0) {
            if (i > 0 && !Pauses(f))
                return "frame " + std::to_string(i + 1) + " lasts no time and does not pause the game";
            continue;
        }
        // The first frame takes part in no pair, nor does a still frame: a 3333 microsecond frame
        // after a pause would otherwise total 3333, under 4000, and be refused at an ordinary 300
        // frames a second.
        if (i < 2 || replay.frames[i - 1].micros == 0)
            continue;
        const std::uint32_t two = replay.frames[i - 1].micros + f.micros;
        if (two < MIN_TWO_FRAMES_MICROS)
            return "frames " + std::to_string(i) + " and " + std::to_string(i + 1) + " last " + Millis(two) +
                   " together, faster than any display shows the game (at least " + Millis(MIN_TWO_FRAMES_MICROS) + ")";
    }
    return {};
}

Verdict Verifier::Check(const Bytes& bytes, std::int64_t score) {
    Replay replay;
    const Replay::Reading reading = Replay::Decode(bytes, replay, playback::GameVersion());
    if (!reading.ok())
        return {Verdict::Kind::Refused, "the replay cannot be played: " + reading.problem};
    if (std::string refusal = Refusal(replay, score); !refusal.empty())
        return {Verdict::Kind::Refused, refusal};
    // std::function needs a callable it can copy and a promise can only be moved, so the job holds
    // it by shared pointer.
    auto done = std::make_shared<std::promise<playback::Played>>();
    std::future<playback::Played> played = done->get_future();
    {
        // The size test and the push share one lock, so two callers cannot both take the last
        // place.
        std::lock_guard<std::mutex> guard(lock_);
        if (jobs_.size() >= queued_)
            return {Verdict::Kind::Busy, "more replays are waiting to be played than the server holds"};
        jobs_.push_back([done, replay = std::move(replay)] {
            playback::Played p;
            // A std::exception that left the job would leave Run too and terminate the process;
            // caught, it becomes the problem that this one caller is told.
            try {
                playback::Options options;
                options.writeFiles = false;
                if (Files::Exists("/dev/shm/"))
                    options.scratchIn = "/dev/shm/";  // the files it begins with, in memory
                p = playback::Play(replay, options);
            } catch (const std::exception& e) {
                p = {};
                p.problem = e.what();
            }
            done->set_value(std::move(p));
        });
    }
    wake_.notify_one();
    const playback::Played p = played.get();
    if (!p.ok)
        return {Verdict::Kind::Refused, "the replay cannot be played: " + p.problem};
    if (p.score != score)
        return {Verdict::Kind::Refused, "the replay plays to a score of " + std::to_string(p.score) + ", not the " +
                                            std::to_string(score) + " submitted"};
    return {Verdict::Kind::Verified, {}};
}

}  // namespace crisp::leaderboard
