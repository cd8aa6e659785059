#pragma once
// Tweens: move, rotate or scale an object to a target over a duration of scaled time, eased.
// They advance in the frame's animation phase; one whose object is destroyed just ends.
//
//   world.System<Tweens>().Move(lever, bottom->position(), 1.0f / 3.0f);
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/scene/World.h"

namespace crisp {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack };

// Where a tween is at `t` in 0..1 of its duration.
float Evaluate(Ease ease, float t);

class Tweens;

// A started tween; inactive once it has finished or been killed.
class Tween {
public:
    Tween() = default;
    void Kill() const;
    bool IsActive() const;
    // Runs `action` when the tween reaches its target (not when killed or its object dies).
    const Tween& OnComplete(std::function<void()> action) const;
    explicit operator bool() const { return IsActive(); }

private:
    friend class Tweens;
    Tween(Tweens* owner, std::uint32_t id) : owner_(owner), id_(id) {}
    Tweens* owner_ = nullptr;
    std::uint32_t id_ = 0;
};

class Tweens : public WorldSystem {
public:
    static constexpr Ease DEFAULT_EASE = Ease::OutQuad;

    // To a world position.
    Tween Move(Object& object, const glm::vec3& target, float seconds, Ease ease = DEFAULT_EASE);
    // To a world rotation, along the shortest arc.
    Tween Rotate(Object& object, const glm::quat& target, float seconds, Ease ease = DEFAULT_EASE);
    // To a local scale.
    Tween Scale(Object& object, const glm::vec3& target, float seconds, Ease ease = DEFAULT_EASE);

    void Kill(Tween tween);
    void KillAll(const Object& object);
    bool IsActive(Tween tween) const;
    std::size_t Count() const;

    void Animate(World& world) override;
    void ObjectDestroyed(Object& object) override;

private:
    friend class Tween;
    enum class Kind { Move, Rotate, Scale };
    struct Entry {
        std::uint32_t id = 0;
        Handle<Object> object;
        Kind kind = Kind::Move;
        glm::vec3 fromVector{0.0f}, toVector{0.0f};
        glm::quat fromRotation{1, 0, 0, 0}, toRotation{1, 0, 0, 0};
        float seconds = 0.0f;
        float elapsed = 0.0f;
        Ease ease = DEFAULT_EASE;
        std::function<void()> onComplete;
        bool dead = false;
    };
    Tween Add(Entry entry);
    Entry* FindEntry(std::uint32_t id);
    const Entry* FindEntry(std::uint32_t id) const;
    static void Apply(Entry& e, Object& object, float eased);

    std::vector<Entry> entries_;
    std::uint32_t nextId_ = 1;
};

}  // namespace crisp
