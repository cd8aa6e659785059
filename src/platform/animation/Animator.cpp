#include "platform/animation/Animator.h"

#include <algorithm>

namespace crisp {

void Animator::SetTrigger(const std::string& name) {
    Trigger& t = triggers_[name];
    t.set = true;
    ++t.count;
}

void Animator::ResetTrigger(const std::string& name) {
    auto it = triggers_.find(name);
    if (it != triggers_.end())
        it->second.set = false;
}

bool Animator::IsTriggerSet(const std::string& name) const {
    auto it = triggers_.find(name);
    return it != triggers_.end() && it->second.set;
}

int Animator::TriggerCount(const std::string& name) const {
    auto it = triggers_.find(name);
    return it == triggers_.end() ? 0 : it->second.count;
}

void Animator::SetBool(const std::string& name, bool value) {
    bools_[name].value = value;
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second.value;
}

void Animator::SetFloat(const std::string& name, float value) {
    floats_[name] = value;
}

float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Animator::OnTrigger(const std::string& name, TriggerAction action) {
    triggerActions_[name].push_back(std::move(action));
}

void Animator::OnBool(const std::string& name, BoolAction action) {
    boolActions_[name].push_back(std::move(action));
}

void Animator::OnEnable() {
    // An object coming back starts from its controller's rest state, as it would on a device.
    for (auto& [name, b] : bools_) b.played = b.value;
    world().System<Animators>().Add(*this);
}

void Animator::Advance() {
    for (auto& [name, actions] : triggerActions_) {
        auto it = triggers_.find(name);
        if (it == triggers_.end() || !it->second.set)
            continue;
        it->second.set = false;
        std::vector<TriggerAction> run = actions;  // an action may add actions
        for (auto& action : run) {
            action(*this);
            if (!isActiveAndEnabled())
                return;
        }
    }
    for (auto& [name, actions] : boolActions_) {
        auto it = bools_.find(name);
        if (it == bools_.end() || it->second.value == it->second.played)
            continue;
        it->second.played = it->second.value;
        const bool value = it->second.value;
        std::vector<BoolAction> run = actions;
        for (auto& action : run) {
            action(*this, value);
            if (!isActiveAndEnabled())
                return;
        }
    }
}

void Animators::Add(Animator& animator) {
    Handle<Animator> h(&animator);
    if (std::find(animators_.begin(), animators_.end(), h) == animators_.end())
        animators_.push_back(h);
}

void Animators::Animate(World& world) {
    animators_.erase(std::remove_if(animators_.begin(), animators_.end(), [](const Handle<Animator>& h) { return !h; }),
                     animators_.end());
    const std::vector<Handle<Animator>> current = animators_;
    for (const Handle<Animator>& h : current) {
        Animator* a = h.get();
        if (a && a->isActiveAndEnabled())
            a->Advance();
    }
}

}  // namespace crisp
