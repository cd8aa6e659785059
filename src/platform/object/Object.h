#pragma once
// Scene objects: a name, an active flag, a place in the hierarchy, a transform and
// components. Objects are made and destroyed through their World.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/object/Component.h"
#include "platform/object/Handle.h"

namespace crisp {

class World;

class Object {
public:
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    // Re-parents; keeps the world pose unless `keepWorldPose` is false (then the local
    // pose stays). nullptr makes it a root.
    void SetParent(Object* parent, bool keepWorldPose = true);
    Object* FindChild(const std::string& name) const;

    // Transform. Local values are relative to the parent.
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 lossyScale() const;
    glm::mat4 localToWorld() const;
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }

    // Adds a component. Outside a scene build it wakes at once (Awake, OnEnable).
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        // &T::Update names Component's own unless T or a base between declares one.
        owned->updates_ = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        owned->lateUpdates_ = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
        Attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_)
                return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    World& world() const { return *world_; }
    HandleTable::Id handleId() const { return id_; }
    bool isDestroyed() const { return pendingDestroy_; }

private:
    friend class World;
    Object(World& world, std::string name);
    void Attach(std::unique_ptr<Component> component);

    World* world_;
    std::string name_;
    HandleTable::Id id_;
    std::uint64_t serial_ = 0;  // its place in the order its world made objects in
    bool active_ = true;
    bool pendingDestroy_ = false;
    bool survives_ = false;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

}  // namespace crisp
