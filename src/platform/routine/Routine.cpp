#include "platform/routine/Routine.h"

#include <algorithm>

namespace crisp {
namespace {
constexpr double TIME_SLACK = 1e-6;  // forgives the rounding of summed float frame times

bool IsOver(const Routine::promise_type& p, const FrameTime& now) {
    if (now.frameCount <= p.beganFrame)
        return false;
    switch (p.wait) {
        case Routine::WaitKind::Frame:
            return true;
        case Routine::WaitKind::Scaled:
            return now.time + TIME_SLACK >= p.until;
        case Routine::WaitKind::Real:
            return now.unscaledTime + TIME_SLACK >= p.until;
        case Routine::WaitKind::None:
            return true;
    }
    return true;
}
}  // namespace

void Routine::promise_type::Awaiter::await_suspend(Coroutine c) const {
    RoutineScheduler& s = *promise->scheduler;
    const FrameTime& now = *s.now_;
    promise->wait = kind;
    promise->beganFrame = now.frameCount;
    const double clock = kind == WaitKind::Real ? now.unscaledTime : now.time;
    promise->until = clock + static_cast<double>(seconds > 0.0f ? seconds : 0.0f);
    s.waiting_.push_back(c);
}

RoutineScheduler::~RoutineScheduler() {
    StopAll();
}

RoutineHandle RoutineScheduler::Start(Routine routine, HandleTable::Id owner, const FrameTime& now) {
    Routine::Coroutine c = routine.Release();
    if (!c)
        return {};
    auto& p = c.promise();
    p.scheduler = this;
    p.owner = owner;
    p.id = HandleTable::AcquireRoutine(&p);
    RoutineHandle handle{p.id};
    now_ = &now;
    Resume(c);
    return handle;
}

void RoutineScheduler::Resume(Routine::Coroutine c) {
    Routine::Coroutine previous = running_;
    running_ = c;
    c.resume();
    running_ = previous;
    if (c.done() || c.promise().stopped) {
        // A routine stopped while it ran has pushed its next wait; drop it there.
        auto it = std::find(waiting_.begin(), waiting_.end(), c);
        if (it != waiting_.end())
            waiting_.erase(it);
        Finish(c);
    }
}

void RoutineScheduler::Finish(Routine::Coroutine c) {
    HandleTable::Release(c.promise().id);
    c.destroy();
}

static void MarkStopped(Routine::promise_type& p) {
    p.stopped = true;
    HandleTable::Release(p.id);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    auto* p = static_cast<Routine::promise_type*>(HandleTable::ResolveRoutine(handle.id));
    if (!p || p->scheduler != this)
        return;
    MarkStopped(*p);
    DropStopped();
}

void RoutineScheduler::StopAllOf(HandleTable::Id owner) {
    auto mark = [&](std::vector<Routine::Coroutine>& list) {
        for (auto c : list) {
            if (c && !c.promise().stopped && c.promise().owner == owner)
                MarkStopped(c.promise());
        }
    };
    mark(waiting_);
    mark(passing_);
    mark(kept_);
    if (running_ && running_.promise().owner == owner)
        MarkStopped(running_.promise());
    DropStopped();
}

// Frees stopped routines that no pass is looking at; the pass frees its own.
void RoutineScheduler::DropStopped() {
    auto stopped = [](Routine::Coroutine c) { return c.promise().stopped; };
    auto it = std::stable_partition(waiting_.begin(), waiting_.end(), [&](auto c) { return !stopped(c); });
    std::vector<Routine::Coroutine> dropped(it, waiting_.end());
    waiting_.erase(it, waiting_.end());
    for (auto c : dropped) Finish(c);
}

void RoutineScheduler::StopAll() {
    for (auto* list : {&waiting_, &passing_, &kept_}) {
        for (auto c : *list) {
            if (!c)
                continue;
            HandleTable::Release(c.promise().id);
            c.destroy();
        }
        list->clear();
    }
}

void RoutineScheduler::Pass(const FrameTime& now) {
    now_ = &now;
    passing_.clear();
    passing_.swap(waiting_);
    kept_.clear();
    for (std::size_t i = 0; i < passing_.size(); ++i) {
        Routine::Coroutine c = passing_[i];
        if (!c)
            continue;
        if (c.promise().stopped) {
            Finish(c);
        } else if (IsOver(c.promise(), now)) {
            passing_[i] = {};
            Resume(c);
        } else {
            kept_.push_back(c);
        }
        passing_[i] = {};
    }
    passing_.clear();
    // Those still waiting began before any wait begun during this pass.
    kept_.insert(kept_.end(), waiting_.begin(), waiting_.end());
    waiting_.swap(kept_);
    kept_.clear();
}

}  // namespace crisp
