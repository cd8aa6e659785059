#pragma once
// Timed routines: C++20 coroutines owned by a component. Starting one runs it at once up to
// its first wait. A wait never ends in the frame in which it began; scaled waits hold while
// the time scale is 0; routines end with their component.
//
//   Routine Game::CoStop(float seconds) {
//       isStopped = true;
//       co_await WaitSeconds{seconds};
//       isStopped = false;
//   }
#include <coroutine>
#include <cstdint>
#include <exception>
#include <vector>

#include "platform/object/Handle.h"
#include "platform/time/Time.h"

namespace crisp {

class Component;
class RoutineScheduler;

struct WaitSeconds {  // seconds of scaled time
    float seconds;
};
struct WaitRealSeconds {  // seconds of real time
    float seconds;
};
struct NextFrame {};  // until the next frame's routine pass

class Routine {
public:
    struct promise_type;
    using Coroutine = std::coroutine_handle<promise_type>;

    enum class WaitKind : std::uint8_t { None, Scaled, Real, Frame };

    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        HandleTable::Id id;
        HandleTable::Id owner;
        WaitKind wait = WaitKind::None;
        double until = 0.0;  // time on the wait's clock at which it ends
        std::uint64_t beganFrame = 0;
        bool stopped = false;

        Routine get_return_object() { return Routine(Coroutine::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        struct Awaiter {
            promise_type* promise;
            WaitKind kind;
            float seconds;
            bool await_ready() const noexcept { return false; }
            void await_suspend(Coroutine) const;
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitSeconds w) { return {this, WaitKind::Scaled, w.seconds}; }
        Awaiter await_transform(WaitRealSeconds w) { return {this, WaitKind::Real, w.seconds}; }
        Awaiter await_transform(NextFrame) { return {this, WaitKind::Frame, 0.0f}; }
    };

    Routine(Routine&& other) noexcept : coroutine_(other.coroutine_) { other.coroutine_ = {}; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (coroutine_)
            coroutine_.destroy();
    }
    Coroutine Release() {
        Coroutine c = coroutine_;
        coroutine_ = {};
        return c;
    }

private:
    explicit Routine(Coroutine c) : coroutine_(c) {}
    Coroutine coroutine_;
};

// A started routine; empty once it has ended or been stopped.
struct RoutineHandle {
    HandleTable::Id id;
    bool Running() const { return HandleTable::ResolveRoutine(id) != nullptr; }
    explicit operator bool() const { return Running(); }
};

// Resumes routines whose waits are over, in the order in which they began waiting.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Routine routine, HandleTable::Id owner, const FrameTime& now);
    void Stop(RoutineHandle handle);
    void StopAllOf(HandleTable::Id owner);
    void StopAll();
    void Pass(const FrameTime& now);  // the frame's routine pass
    std::size_t Count() const { return waiting_.size(); }

private:
    friend struct Routine::promise_type::Awaiter;
    void Resume(Routine::Coroutine c);
    void Finish(Routine::Coroutine c);
    void DropStopped();

    std::vector<Routine::Coroutine> waiting_;  // in the order they began waiting
    std::vector<Routine::Coroutine> passing_;  // being looked at by this pass
    std::vector<Routine::Coroutine> kept_;     // looked at by this pass, still waiting
    const FrameTime* now_ = nullptr;
    Routine::Coroutine running_;
};

}  // namespace crisp
