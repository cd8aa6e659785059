#pragma once
// Work finished on another thread comes back here: Post from any thread, and the frame's
// input phase runs what was posted, in order, on the main thread. A world joins by using
// the system once (world.System<MainThreadCalls>()).
#include <functional>

#include "platform/scene/World.h"

namespace crisp {

class MainThread {
public:
    static void Post(std::function<void()> call);
    // Runs what was posted before the call; what those calls post waits for the next one.
    static void Drain();
    static std::size_t Pending();
};

class MainThreadCalls : public WorldSystem {
public:
    void Input(World&) override { MainThread::Drain(); }
};

}  // namespace crisp
