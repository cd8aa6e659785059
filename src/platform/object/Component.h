#pragma once
// Components: behaviour attached to a scene object. The world calls the hooks:
// Awake when created, OnEnable, Start once before the first Update, Update each frame,
// LateUpdate after animation and tweens, OnDisable, OnDestroy, and the application and
// trigger hooks.
#include <string>

#include "platform/object/Handle.h"
#include "platform/routine/Routine.h"
#include "platform/time/Time.h"

namespace crisp {

class Object;
class World;
class Collider;

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter(Collider& other) {}

    Object& gameObject() const { return *object_; }
    World& world() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active with all its parents.
    bool isActiveAndEnabled() const;

    // Starts one of this component's routines: runs it up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // The frame's times, for convenience.
    const FrameTime& time() const;
    float deltaTime() const { return time().deltaTime; }

    template <class T>
    T* GetComponent() const;

    HandleTable::Id handleId() const { return id_; }

private:
    friend class Object;
    friend class World;

    Object* object_ = nullptr;
    HandleTable::Id id_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // OnEnable has run and OnDisable not since
    bool started_ = false;
    bool destroyed_ = false;
    // Whether its class has an Update or a LateUpdate of its own (set when it is added): the
    // frame calls only those that do.
    bool updates_ = true;
    bool lateUpdates_ = true;
    std::uint64_t bornFrame_ = 0;
};

}  // namespace crisp
