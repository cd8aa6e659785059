#include "platform/scene/World.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace crisp {

World::World() = default;

World::~World() {
    // Tear down like an unload of everything, so OnDisable and OnDestroy run.
    ++batchDepth_;
    for (Object* o : RootObjects()) DestroyNow(*o);
    --batchDepth_;
    routines_.StopAll();
    Compact();
    systems_.clear();
}

Object& World::CreateObject(std::string name, Object* parent) {
    auto* object = new Object(*this, std::move(name));
    object->serial_ = ++objectsMade_;
    objects_.push_back(object);
    if (parent) {
        object->parent_ = parent;
        parent->children_.push_back(object);
    }
    return *object;
}

Object& World::Instantiate(const ObjectTemplate& tpl, const glm::vec3& position, const glm::quat& rotation) {
    Batch batch(*this);
    Object& root = CreateObject(tpl.name);
    root.localPosition = position;
    root.localRotation = rotation;
    if (tpl.build)
        tpl.build(root);
    return root;
}

Object& World::Instantiate(const ObjectTemplate& tpl, Object& parent) {
    Batch batch(*this);
    Object& root = CreateObject(tpl.name, &parent);
    if (tpl.build)
        tpl.build(root);
    return root;
}

void World::Destroy(Object& object) {
    if (object.pendingDestroy_)
        return;
    object.pendingDestroy_ = true;
    destroyQueue_.push_back(&object);
}

void World::DontDestroyOnLoad(Object& object) {
    Object* root = &object;
    while (root->parent_) root = root->parent_;
    root->survives_ = true;
}

Object* World::Find(const std::string& name) const {
    for (Object* o : objects_) {
        if (o && o->name_ == name && o->activeInHierarchy())
            return o;
    }
    return nullptr;
}

std::vector<Object*> World::RootObjects() const {
    std::vector<Object*> roots;
    for (Object* o : objects_) {
        if (o && !o->parent_)
            roots.push_back(o);
    }
    return roots;
}

std::size_t World::ObjectCount() const {
    return static_cast<std::size_t>(std::count_if(objects_.begin(), objects_.end(), [](Object* o) { return o; }));
}

void World::OnAttached(Component& c) {
    c.bornFrame_ = time_.frameCount;
    components_.push_back(&c);
    unstarted_.push_back(&c);
    if (c.updates_)
        updaters_.push_back(&c);
    if (c.lateUpdates_)
        lateUpdaters_.push_back(&c);
    const ComponentRegistryBase::Key key{c.object_->serial_, c.object_->components_.size() - 1};
    for (auto& [type, registry] : registries_) registry->Added(c, key);
    if (batchDepth_ > 0) {
        pendingWake_.push_back(&c);
    } else {
        Refresh(c);
    }
}

void World::EndBatch() {
    if (--batchDepth_ > 0)
        return;
    // Wake in creation order; a component made while waking wakes in its own turn.
    std::vector<Component*> waking;
    waking.swap(pendingWake_);
    for (Component* c : waking) Refresh(*c);
}

void World::Refresh(Component& c) {
    if (c.destroyed_)
        return;
    Object& o = *c.object_;
    if (!c.awoken_ && o.activeInHierarchy()) {
        c.awoken_ = true;
        c.Awake();
    }
    bool shouldLive = c.awoken_ && c.enabled_ && !c.destroyed_ && o.activeInHierarchy();
    if (shouldLive && !c.live_) {
        c.live_ = true;
        startsWaiting_ = startsWaiting_ || !c.started_;
        c.OnEnable();
    } else if (!shouldLive && c.live_) {
        c.live_ = false;
        routines_.StopAllOf(c.id_);
        c.OnDisable();
    }
}

void World::RefreshTree(Object& o) {
    // Components may add or remove children while they wake: walk a copy.
    std::vector<Component*> list;
    for (auto& c : o.components_) list.push_back(c.get());
    for (Component* c : list) Refresh(*c);
    std::vector<Object*> children = o.children_;
    for (Object* child : children) RefreshTree(*child);
}

void World::RegisterScene(const std::string& name, SceneBuilder builder) {
    scenes_[name] = std::move(builder);
}

std::vector<std::string> World::SceneNames() const {
    std::vector<std::string> names;
    for (const auto& [name, builder] : scenes_) names.push_back(name);
    return names;
}

void World::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Log::Info("Scene '" + name + "' couldn't be loaded because it is not one of the game's scenes");
        return;
    }
    pendingScene_ = name;
}

std::shared_ptr<const LoadOperation> World::LoadSceneAsync(const std::string& name) {
    // A second request for the scene already loading joins the first, so both see it done.
    if (pendingAsync_ && pendingAsync_->sceneName == name)
        return pendingAsync_;
    auto op = std::make_shared<LoadOperation>();
    op->sceneName = name;
    if (!HasScene(name)) {
        Log::Info("Scene '" + name + "' couldn't be loaded because it is not one of the game's scenes");
        return op;
    }
    pendingAsync_ = op;
    asyncFramesLeft_ = ASYNC_LOAD_FRAMES;
    return op;
}

void World::OpenScene(const std::string& name) {
    if (!HasScene(name)) {
        Log::Info("Scene '" + name + "' couldn't be loaded because it is not one of the game's scenes");
        return;
    }
    UnloadScene();
    BuildScene(name);
    DrainDestroyQueue();
}

void World::UnloadScene() {
    for (Object* o : RootObjects()) {
        if (!o->survives_)
            DestroyNow(*o);
    }
    Compact();
}

void World::BuildScene(const std::string& name) {
    sceneName_ = name;
    Batch batch(*this);
    scenes_[name](*this);
    if (sceneBuiltHook_)
        sceneBuiltHook_(*this);
}

void World::Post(std::function<void()> action) {
    posted_.push_back(std::move(action));
}

void World::PauseApplication(bool paused) {
    Post([this, paused] {
        if (applicationPaused_ == paused)
            return;
        applicationPaused_ = paused;
        std::size_t count = components_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = components_[i];
            if (c && c->live_)
                c->OnApplicationPause(paused);
        }
        if (paused)
            RunHooks(suspendHooks_);
    });
}

void World::Quit() {
    if (quitRequested_)
        return;
    quitRequested_ = true;
    std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->live_)
            c->OnApplicationQuit();
    }
    RunHooks(suspendHooks_);
}

void World::AddSystem(std::unique_ptr<WorldSystem> system) {
    Place(std::move(system), SYSTEM_PLACE<WorldSystem>);
}

void World::Place(std::unique_ptr<WorldSystem> system, int place) {
    auto at = std::upper_bound(systems_.begin(), systems_.end(), place,
                               [](int p, const PlacedSystem& s) { return p < s.place; });
    const auto index = static_cast<std::size_t>(at - systems_.begin());
    systems_.insert(at, PlacedSystem{place, std::move(system)});
    // Made by the phase now running, ahead of the running system: its turn has passed.
    if (phaseCursor_ != NO_PHASE && index <= phaseCursor_)
        ++phaseCursor_;
}

template <void (WorldSystem::*Phase)(World&)>
void World::RunPhase() {
    for (phaseCursor_ = 0; phaseCursor_ < systems_.size(); ++phaseCursor_) {
        (systems_[phaseCursor_].system.get()->*Phase)(*this);
    }
    phaseCursor_ = NO_PHASE;
}

void World::RunHooks(const std::vector<Hook>& hooks) {
    for (const Hook& hook : hooks) hook();
}

void World::Step(float realDeltaSeconds) {
    // 1. Time.
    float real = std::clamp(realDeltaSeconds, 0.0f, FrameTime::MAX_FRAME_SECONDS);
    float scaled = real * Time::TimeScale();
    ++time_.frameCount;
    time_.unscaledDeltaTime = real;
    time_.deltaTime = scaled;
    time_.time += scaled;
    time_.unscaledTime += real;

    // 2. Input and application events.
    running_.clear();
    running_.swap(posted_);
    for (auto& action : running_) action();
    running_.clear();
    RunPhase<&WorldSystem::Input>();

    // 3. Physics.
    RunPhase<&WorldSystem::Physics>();

    // 4. Start pass, then Update. Components made during the frame act from the next.
    // Each list is in creation order, so each pass calls in the order of every component.
    const std::size_t updating = updaters_.size(), lateUpdating = lateUpdaters_.size();
    StartPass(unstarted_.size());
    for (std::size_t i = 0; i < updating; ++i) {
        Component* c = updaters_[i];
        if (c && c->live_ && c->started_)
            c->Update();
    }

    // 5. Routines.
    routines_.Pass(time_);

    // 6. Animation and tweens.
    RunPhase<&WorldSystem::Animate>();

    // 7. LateUpdate.
    for (std::size_t i = 0; i < lateUpdating; ++i) {
        Component* c = lateUpdaters_[i];
        if (c && c->live_ && c->started_)
            c->LateUpdate();
    }

    // 8. Render and audio.
    RunPhase<&WorldSystem::Render>();

    // 9. End of frame.
    EndOfFrame();
}

void World::StartPass(std::size_t count) {
    // Only a live component starts: none has become live since the last pass left none
    // waiting, so there is nothing to look for.
    if (!startsWaiting_)
        return;
    startsWaiting_ = false;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = unstarted_[i];
        if (c && c->live_ && !c->started_) {
            c->started_ = true;
            c->Start();
        }
    }
    // What waits still (not live yet, or made live during the pass behind it), and what was
    // made since, in its order.
    std::size_t kept = 0;
    for (Component* c : unstarted_) {
        if (c && !c->started_) {
            unstarted_[kept++] = c;
            startsWaiting_ = startsWaiting_ || c->live_;
        }
    }
    unstarted_.resize(kept);
}

void World::DrainDestroyQueue() {
    while (!destroyQueue_.empty()) {
        std::vector<Object*> queue;
        queue.swap(destroyQueue_);
        for (Object* o : queue) {
            // A queued child may have gone with its parent already.
            if (std::find(objects_.begin(), objects_.end(), o) != objects_.end())
                DestroyNow(*o);
        }
    }
}

void World::EndOfFrame() {
    DrainDestroyQueue();
    if (pendingAsync_ && --asyncFramesLeft_ <= 0) {
        pendingScene_ = pendingAsync_->sceneName;
    }
    if (!pendingScene_.empty()) {
        std::string name;
        name.swap(pendingScene_);
        UnloadScene();
        BuildScene(name);
        // What the new scene's waking asked to destroy (a PersistByName duplicate) goes now,
        // before it ever starts or updates.
        DrainDestroyQueue();
        if (pendingAsync_ && pendingAsync_->sceneName == name) {
            pendingAsync_->progress = 1.0f;
            pendingAsync_->isDone = true;
            pendingAsync_.reset();
        }
    } else if (pendingAsync_) {
        pendingAsync_->progress = 1.0f - static_cast<float>(asyncFramesLeft_) / ASYNC_LOAD_FRAMES;
    }
    if (needsCompaction_)
        Compact();
    RunHooks(endOfFrameHooks_);
}

void World::DestroyNow(Object& object) {
    object.pendingDestroy_ = true;
    std::vector<Object*> children = object.children_;
    for (Object* child : children) DestroyNow(*child);
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.destroyed_)
            continue;
        if (c.live_) {
            c.live_ = false;
            routines_.StopAllOf(c.id_);
            c.OnDisable();
        }
        if (c.awoken_)
            c.OnDestroy();
        c.destroyed_ = true;
        for (auto& [type, registry] : registries_) registry->Removed({object.serial_, i});
        routines_.StopAllOf(c.id_);
        HandleTable::Release(c.id_);
    }
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->ObjectDestroyed(object);
    if (object.parent_) {
        auto& siblings = object.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
        object.parent_ = nullptr;
    }
    for (auto& owned : object.components_) {
        Component* c = owned.get();
        auto forget = [c](std::vector<Component*>& list) {
            auto it = std::find(list.begin(), list.end(), c);
            if (it != list.end())
                *it = nullptr;
        };
        forget(components_);
        forget(unstarted_);
        if (c->updates_)
            forget(updaters_);
        if (c->lateUpdates_)
            forget(lateUpdaters_);
    }
    auto it = std::find(objects_.begin(), objects_.end(), &object);
    if (it != objects_.end())
        *it = nullptr;
    HandleTable::Release(object.id_);
    pendingWake_.erase(
        std::remove_if(pendingWake_.begin(), pendingWake_.end(), [&](Component* c) { return c->object_ == &object; }),
        pendingWake_.end());
    delete &object;
    needsCompaction_ = true;
}

void World::Compact() {
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    for (std::vector<Component*>* list : {&components_, &updaters_, &lateUpdaters_, &unstarted_})
        list->erase(std::remove(list->begin(), list->end(), nullptr), list->end());
    needsCompaction_ = false;
}

}  // namespace crisp
