#pragma once
// The world holds the open scene and the objects that survive scene loads, and steps
// frames in a fixed order:
//   1 time   2 input and application events   3 physics   4 Start pass, Update
//   5 routines   6 animation and tweens   7 LateUpdate   8 render and audio
//   9 end of frame: deferred destroys, then a pending scene load, then the end-of-frame
//     hooks of the world's owner (the session writes the preferences there).
//
// Within a phase the built-in systems run in this fixed order, whichever was used first:
//   2 input       PointerRouter
//   3 physics     PhysicsWorld
//   6 animation   Animators, then Tweens: a tween that an animation's content starts moves
//                 in that same frame, as one started in Update does
//   8 render      a backend's own systems (the renderer), in the order they were added
// A system first used during a phase runs in it from that frame if its place comes later
// than the running one's, else from the next frame.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/object/Component.h"
#include "platform/object/Object.h"
#include "platform/object/ObjectTemplate.h"
#include "platform/routine/Routine.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/time/Time.h"

namespace crisp {

// A facility that takes part in the frame (physics, tweens, animation, UI, rendering).
// Created on first use through World::System<T>().
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void Input(World&) {}             // phase 2
    virtual void Physics(World&) {}           // phase 3
    virtual void Animate(World&) {}           // phase 6
    virtual void Render(World&) {}            // phase 8
    virtual void ObjectDestroyed(Object&) {}  // before the object's components go
};

// The places of the systems within their phases, as listed above: lower runs first, a tie
// in the order they were first used. A system not listed here (a backend's, or one that
// only keeps data: Screen, RenderSettings) comes after the built-in ones.
class PointerRouter;
class PhysicsWorld;
class Animators;
class Tweens;
template <class S>
inline constexpr int SYSTEM_PLACE = 1000;
template <>
inline constexpr int SYSTEM_PLACE<PointerRouter> = 100;
template <>
inline constexpr int SYSTEM_PLACE<PhysicsWorld> = 200;
template <>
inline constexpr int SYSTEM_PLACE<Animators> = 300;
template <>
inline constexpr int SYSTEM_PLACE<Tweens> = 310;

// A background scene load; done once the new scene has replaced the old one.
struct LoadOperation {
    std::string sceneName;
    bool isDone = false;
    float progress = 0.0f;
};

class World {
public:
    using SceneBuilder = std::function<void(World&)>;
    static constexpr int ASYNC_LOAD_FRAMES = 2;  // frames a background load takes

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Objects.
    Object& CreateObject(std::string name, Object* parent = nullptr);
    Object& Instantiate(const ObjectTemplate& tpl, const glm::vec3& position,
                        const glm::quat& rotation = glm::quat(1, 0, 0, 0));
    Object& Instantiate(const ObjectTemplate& tpl, Object& parent);  // local zero pose
    void Destroy(Object& object);                                    // at the end of the frame
    void DontDestroyOnLoad(Object& object);

    template <class T>
    T* FindObjectOfType() const {
        for (Object* o : objects_) {
            if (!o || !o->activeInHierarchy())
                continue;
            if (T* t = o->GetComponent<T>())
                return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> found;
        for (Object* o : objects_) {
            if (!o || !o->activeInHierarchy())
                continue;
            for (auto& c : o->components()) {
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_)
                    found.push_back(t);
            }
        }
        return found;
    }
    // The same components as FindObjectsOfType<T>, in the same order, from a list the world
    // keeps as components come and go: for what runs every frame. Made on first use.
    template <class T>
    typename ComponentRegistry<T>::Active ComponentsOfType() const {
        return Registry<T>().active();
    }
    template <class T>
    const ComponentRegistry<T>& Registry() const {
        auto it = registries_.find(typeid(T));
        if (it != registries_.end())
            return static_cast<const ComponentRegistry<T>&>(*it->second);
        auto owned = std::make_unique<ComponentRegistry<T>>();
        for (Object* o : objects_) {
            if (!o)
                continue;
            for (std::size_t i = 0; i < o->components().size(); ++i) {
                Component& c = *o->components()[i];
                if (!c.destroyed_)
                    owned->Added(c, {o->serial_, i});
            }
        }
        const ComponentRegistry<T>& ref = *owned;
        registries_.emplace(typeid(T), std::move(owned));
        return ref;
    }
    Object* Find(const std::string& name) const;  // first active object of that name
    std::vector<Object*> RootObjects() const;
    std::size_t ObjectCount() const;

    // A scene build (or any batch of creations): components made inside wake together at
    // its end, in creation order, Awake then OnEnable, before any Start.
    class Batch {
    public:
        explicit Batch(World& w) : world_(w) { ++world_.batchDepth_; }
        ~Batch() { world_.EndBatch(); }

    private:
        World& world_;
    };

    // Scenes.
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const { return scenes_.count(name) != 0; }
    std::vector<std::string> SceneNames() const;  // the registered scenes, by name
    void LoadScene(const std::string& name);      // replaces the open scene at the end of the frame
    std::shared_ptr<const LoadOperation> LoadSceneAsync(const std::string& name);
    void OpenScene(const std::string& name);  // replaces it now (start-up, tests)
    const std::string& sceneName() const { return sceneName_; }
    // Runs after every scene's builder, before its objects wake: a tool that must hear a
    // scene from its very first event (a trace) hooks in here, ahead of the scene's own
    // listeners.
    void SetSceneBuiltHook(SceneBuilder hook) { sceneBuiltHook_ = std::move(hook); }

    // The frame.
    void Step(float realDeltaSeconds);
    const FrameTime& time() const { return time_; }
    RoutineScheduler& routines() { return routines_; }
    // Runs `action` in the input phase of the next frame (taps, clicks, keys).
    void Post(std::function<void()> action);
    void PauseApplication(bool paused);  // delivered in the next input phase
    void Quit();                         // OnApplicationQuit now; the app loop ends
    bool quitRequested() const { return quitRequested_; }
    bool applicationPaused() const { return applicationPaused_; }

    template <class S>
    S& System() {
        auto it = systemIndex_.find(typeid(S));
        if (it != systemIndex_.end())
            return static_cast<S&>(*it->second);
        auto owned = std::make_unique<S>();
        S& ref = *owned;
        systemIndex_[typeid(S)] = owned.get();
        Place(std::move(owned), SYSTEM_PLACE<S>);
        return ref;
    }
    template <class S>
    S* FindSystem() const {
        auto it = systemIndex_.find(typeid(S));
        return it == systemIndex_.end() ? nullptr : static_cast<S*>(it->second);
    }
    void AddSystem(std::unique_ptr<WorldSystem> system);  // a backend's own (renderer)

    // Hooks of the world's owner, installed before it steps. The world only runs them:
    // what they do (the session writes the preferences) is none of its business.
    using Hook = std::function<void()>;
    // The last thing of every frame, after the deferred destroys and a scene load.
    void AddEndOfFrameHook(Hook hook) { endOfFrameHooks_.push_back(std::move(hook)); }
    // When the program may end before another frame: right after OnApplicationPause(true)
    // and after OnApplicationQuit.
    void AddSuspendHook(Hook hook) { suspendHooks_.push_back(std::move(hook)); }

    // Used by objects and components.
    void Refresh(Component& c);
    void RefreshTree(Object& o);
    void OnAttached(Component& c);
    bool building() const { return batchDepth_ > 0; }

private:
    void EndBatch();
    void StartPass(std::size_t count);
    void DestroyNow(Object& object);
    void EndOfFrame();
    void DrainDestroyQueue();
    void UnloadScene();
    void BuildScene(const std::string& name);
    void Compact();
    void Place(std::unique_ptr<WorldSystem> system, int place);
    template <void (WorldSystem::*Phase)(World&)>
    void RunPhase();
    static void RunHooks(const std::vector<Hook>& hooks);

    std::vector<Object*> objects_;        // creation order; null once gone
    std::vector<Component*> components_;  // creation order; null once gone
    // The same, of the components with an Update, with a LateUpdate, and not started yet.
    std::vector<Component*> updaters_, lateUpdaters_, unstarted_;
    bool startsWaiting_ = false;  // a live component may wait in unstarted_ for its Start
    std::vector<Object*> destroyQueue_;
    std::vector<Component*> pendingWake_;
    std::uint64_t objectsMade_ = 0;  // the serial of the newest object
    mutable std::map<std::type_index, std::unique_ptr<ComponentRegistryBase>> registries_;
    int batchDepth_ = 0;
    bool needsCompaction_ = false;

    std::map<std::string, SceneBuilder> scenes_;
    std::string sceneName_;
    std::string pendingScene_;
    SceneBuilder sceneBuiltHook_;
    std::shared_ptr<LoadOperation> pendingAsync_;
    int asyncFramesLeft_ = 0;

    FrameTime time_;
    RoutineScheduler routines_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::function<void()>> running_;
    struct PlacedSystem {
        int place;
        std::unique_ptr<WorldSystem> system;
    };
    static constexpr std::size_t NO_PHASE = static_cast<std::size_t>(-1);
    std::vector<PlacedSystem> systems_;  // by place, then in the order first used
    std::map<std::type_index, WorldSystem*> systemIndex_;
    std::size_t phaseCursor_ = NO_PHASE;  // the system whose phase hook runs
    std::vector<Hook> endOfFrameHooks_;
    std::vector<Hook> suspendHooks_;
    bool quitRequested_ = false;
    bool applicationPaused_ = false;

    friend class Object;
};

}  // namespace crisp
