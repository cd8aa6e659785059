#pragma once
// What the pause keys do in a scene: Escape and the pad's Start button raise OnPause, which
// content binds to its pause action (for instance the pause button's click). When several
// are active, the last made takes the key.
#include "platform/event/Event.h"
#include "platform/object/Component.h"

namespace crisp {

class World;

class PauseControl : public Component {
public:
    Event<> OnPause;

    void Press();  // as the pause key would, if active and enabled

    static PauseControl* Current(const World& world);  // the one that takes the key, or nullptr
};

}  // namespace crisp
