#pragma once
// The world holds the open scene and the objects that survive scene loads, and steps
// frames in a fixed order:
//   1 time   2 input and application events   3 physics   4 Start pass, Update
//   5 routines   6 animation and tweens   7 LateUpdate   8 render and audio
//   9 end of frame: deferred destroys, then a pending scene load.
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
#include "platform/time/Time.h"

namespace crisp {

// A facility that takes part in the frame (physics, tweens, animation, UI, rendering).
// Created on first use through World::System<T>().
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void Input(World&) {}     // phase 2
    virtual void Physics(World&) {}   // phase 3
    virtual void Animate(World&) {}   // phase 6
    virtual void Render(World&) {}    // phase 8
    virtual void ObjectDestroyed(Object&) {}  // before the object's components go
};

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
    void Destroy(Object& object);  // at the end of the frame
    void DontDestroyOnLoad(Object& object);

    template <class T>
    T* FindObjectOfType() const {
        for (Object* o : objects_) {
            if (!o || !o->activeInHierarchy()) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> found;
        for (Object* o : objects_) {
            if (!o || !o->activeInHierarchy()) continue;
            for (auto& c : o->components()) {
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) found.push_back(t);
            }
        }
        return found;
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
    void LoadScene(const std::string& name);  // replaces the open scene at the end of the frame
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
        if (it != systemIndex_.end()) return static_cast<S&>(*it->second);
        auto owned = std::make_unique<S>();
        S& ref = *owned;
        systemIndex_[typeid(S)] = owned.get();
        systems_.push_back(std::move(owned));
        return ref;
    }
    template <class S>
    S* FindSystem() const {
        auto it = systemIndex_.find(typeid(S));
        return it == systemIndex_.end() ? nullptr : static_cast<S*>(it->second);
    }
    void AddSystem(std::unique_ptr<WorldSystem> system);  // a backend's own (renderer)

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
    void UnloadScene();
    void BuildScene(const std::string& name);
    void Compact();

    std::vector<Object*> objects_;       // creation order; null once gone
    std::vector<Component*> components_; // creation order; null once gone
    std::vector<Object*> destroyQueue_;
    std::vector<Component*> pendingWake_;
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
    std::vector<std::unique_ptr<WorldSystem>> systems_;
    std::map<std::type_index, WorldSystem*> systemIndex_;
    bool quitRequested_ = false;
    bool applicationPaused_ = false;

    friend class Object;
};

}  // namespace crisp
