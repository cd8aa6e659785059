#pragma once
// An animation controller: named trigger, bool and float parameters that game code sets and
// the scene's content turns into small procedural animations (a tween, a scale pop, an
// animation event). Headless it only keeps the parameters; content actions run in the
// frame's animation phase.
//
//   animator.OnTrigger("trumble", [](Animator& a) { ...start a tween on a.gameObject()... });
//   animator.SetTrigger("trumble");  // plays in this frame's animation phase
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/object/Component.h"
#include "platform/scene/World.h"

namespace crisp {

class Animator : public Component {
public:
    using TriggerAction = std::function<void(Animator&)>;
    using BoolAction = std::function<void(Animator&, bool)>;

    // A trigger stays set until an action of the content consumes it or it is reset.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;
    int TriggerCount(const std::string& name) const;  // SetTrigger calls so far
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;  // false when never set
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;  // 0 when never set

    // Content: what a trigger plays; consumes it.
    void OnTrigger(const std::string& name, TriggerAction action);
    // Content: what a change of a bool plays.
    void OnBool(const std::string& name, BoolAction action);

    void OnEnable() override;

    // Runs the actions due; called by the frame's animation phase.
    void Advance();

private:
    struct Trigger {
        bool set = false;
        int count = 0;
    };
    struct Bool {
        bool value = false;
        bool played = false;  // the value the content last played
    };
    std::map<std::string, Trigger> triggers_;
    std::map<std::string, Bool> bools_;
    std::map<std::string, float> floats_;
    std::map<std::string, std::vector<TriggerAction>> triggerActions_;
    std::map<std::string, std::vector<BoolAction>> boolActions_;
};

// Advances every live Animator of the world in the animation phase, in the order they woke.
class Animators : public WorldSystem {
public:
    void Add(Animator& animator);
    void Animate(World& world) override;

private:
    std::vector<Handle<Animator>> animators_;
};

}  // namespace crisp
