#pragma once
// The rigid-body simulation of a world, run by Bullet. In the frame's physics phase it steps
// in fixed steps of scaled time, writes the bodies' poses to their objects and then delivers
// the trigger contacts that began (OnTriggerEnter on the components of both objects).
// Colliders and Rigidbodies register themselves; game code only reads the counters.
//
// A body that lies still sleeps, and costs nothing until something touches it; but a heap
// sleeps only when every body in it is still, so a heap that grows without end (thrown toast
// kept until it is collected) would keep waking. Past MAX_LIVE_BODIES simulated bodies, the
// oldest at rest are therefore fixed where they lie: they hold up what lands on them but are
// no longer moved by it. One comes back to life when game code moves it, pushes it or changes
// its settings, and when a body it touches goes.
//
// A body that falls off the bottom of the scene (off the table's edge, past any floor) would
// fall for ever, swept at an ever higher speed: below FALL_LIMIT_Y it is fixed where it is,
// touching nothing, and its object is left there for game code to find (and collect) as
// before. It comes back to life as a fixed one does, when game code moves it or pushes it.
#include <cstdint>
#include <memory>

#include "platform/scene/World.h"

namespace crisp {

class Collider;
class Rigidbody;
struct PhysicsBody;

class PhysicsWorld : public WorldSystem {
public:
    static constexpr float FIXED_STEP = 1.0f / 50.0f;   // seconds of scaled time per step
    static constexpr int MAX_STEPS_PER_FRAME = 5;       // time beyond these is dropped
    static constexpr std::size_t MAX_LIVE_BODIES = 24;  // simulated dynamic bodies, before fixing
    static constexpr float REST_SECONDS = 0.5f;         // still this long, a body may be fixed
    static constexpr float FALL_LIMIT_Y = -20.0f;       // metres: a body below it has fallen out of the scene

    PhysicsWorld();
    ~PhysicsWorld() override;

    void Physics(World& world) override;
    void ObjectDestroyed(Object& object) override;

    std::size_t BodyCount() const;    // simulated, static and trigger bodies
    std::size_t LiveCount() const;    // dynamic bodies simulated, neither fixed nor asleep
    std::size_t FixedCount() const;   // dynamic bodies fixed at rest
    std::size_t FallenCount() const;  // dynamic bodies fixed below FALL_LIMIT_Y
    std::uint64_t StepCount() const;  // fixed steps taken so far

    // Builds, rebuilds or removes the body of `object` from its live Collider and
    // Rigidbody. Called by those components when they wake or go.
    void Refresh(Object& object);

private:
    friend class Rigidbody;
    void Thaw(PhysicsBody& body);  // a fixed body simulated again
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace crisp
