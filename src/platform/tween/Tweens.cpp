#include "platform/tween/Tweens.h"

#include <algorithm>

namespace crisp {

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::OutBack: {
            constexpr float s = 1.70158f;
            const float u = t - 1.0f;
            return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
        }
    }
    return t;
}

void Tween::Kill() const {
    if (owner_)
        owner_->Kill(*this);
}

bool Tween::IsActive() const {
    return owner_ && owner_->IsActive(*this);
}

const Tween& Tween::OnComplete(std::function<void()> action) const {
    if (owner_) {
        if (auto* e = owner_->FindEntry(id_))
            e->onComplete = std::move(action);
    }
    return *this;
}

Tween Tweens::Move(Object& object, const glm::vec3& target, float seconds, Ease ease) {
    Entry e;
    e.object = Handle<Object>(&object);
    e.kind = Kind::Move;
    e.fromVector = object.position();
    e.toVector = target;
    e.seconds = seconds;
    e.ease = ease;
    return Add(std::move(e));
}

Tween Tweens::Rotate(Object& object, const glm::quat& target, float seconds, Ease ease) {
    Entry e;
    e.object = Handle<Object>(&object);
    e.kind = Kind::Rotate;
    e.fromRotation = object.rotation();
    // q and -q are the same rotation; pick the one that turns the short way.
    e.toRotation = glm::dot(e.fromRotation, target) < 0.0f ? -target : target;
    e.seconds = seconds;
    e.ease = ease;
    return Add(std::move(e));
}

Tween Tweens::Scale(Object& object, const glm::vec3& target, float seconds, Ease ease) {
    Entry e;
    e.object = Handle<Object>(&object);
    e.kind = Kind::Scale;
    e.fromVector = object.localScale;
    e.toVector = target;
    e.seconds = seconds;
    e.ease = ease;
    return Add(std::move(e));
}

Tween Tweens::Add(Entry entry) {
    entry.id = nextId_++;
    if (nextId_ == 0)
        nextId_ = 1;
    const std::uint32_t id = entry.id;
    entries_.push_back(std::move(entry));
    return Tween(this, id);
}

Tweens::Entry* Tweens::FindEntry(std::uint32_t id) {
    for (Entry& e : entries_) {
        if (e.id == id && !e.dead)
            return &e;
    }
    return nullptr;
}

const Tweens::Entry* Tweens::FindEntry(std::uint32_t id) const {
    return const_cast<Tweens*>(this)->FindEntry(id);
}

void Tweens::Kill(Tween tween) {
    if (tween.owner_ != this)
        return;
    if (Entry* e = FindEntry(tween.id_))
        e->dead = true;
}

void Tweens::KillAll(const Object& object) {
    for (Entry& e : entries_) {
        if (e.object.get() == &object)
            e.dead = true;
    }
}

bool Tweens::IsActive(Tween tween) const {
    const Entry* e = tween.owner_ == this ? FindEntry(tween.id_) : nullptr;
    return e && e->object;
}

std::size_t Tweens::Count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

void Tweens::Apply(Entry& e, Object& object, float eased) {
    switch (e.kind) {
        case Kind::Move:
            object.SetPosition(e.fromVector + (e.toVector - e.fromVector) * eased);
            break;
        case Kind::Rotate:
            object.SetRotation(eased >= 1.0f ? e.toRotation
                                             : glm::normalize(glm::slerp(e.fromRotation, e.toRotation, eased)));
            break;
        case Kind::Scale:
            object.localScale = e.fromVector + (e.toVector - e.fromVector) * eased;
            break;
    }
}

void Tweens::Animate(World& world) {
    const float dt = world.time().deltaTime;
    // Tweens started by a completion run from the next frame: only the current ones advance.
    const std::size_t count = entries_.size();
    std::vector<std::function<void()>> completed;
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (e.dead)
            continue;
        Object* object = e.object.get();
        if (!object) {
            e.dead = true;  // its object has gone: end without a word
            continue;
        }
        e.elapsed += dt;
        const float t = e.seconds > 0.0f ? std::min(e.elapsed / e.seconds, 1.0f) : 1.0f;
        Apply(e, *object, t >= 1.0f ? 1.0f : Evaluate(e.ease, t));
        if (t >= 1.0f) {
            e.dead = true;
            if (e.onComplete)
                completed.push_back(std::move(e.onComplete));
        }
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(count),
                                  [](const Entry& e) { return e.dead; }),
                   entries_.begin() + static_cast<std::ptrdiff_t>(count));
    for (auto& action : completed) action();
}

void Tweens::ObjectDestroyed(Object& object) {
    KillAll(object);
}

}  // namespace crisp
