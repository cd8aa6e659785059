#include "platform/object/Component.h"

#include "platform/object/Object.h"
#include "platform/scene/World.h"

namespace crisp {

Component::~Component() {
    HandleTable::Release(id_);
}

World& Component::world() const {
    return object_->world();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    if (!world().building())
        world().Refresh(*this);
}

bool Component::isActiveAndEnabled() const {
    return live_ && !destroyed_;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (destroyed_ || !live_)
        return {};  // an inactive component runs no routines
    return world().routines().Start(std::move(routine), id_, world().time());
}

void Component::StopRoutine(RoutineHandle handle) {
    world().routines().Stop(handle);
}

void Component::StopAllRoutines() {
    world().routines().StopAllOf(id_);
}

const FrameTime& Component::time() const {
    return world().time();
}

}  // namespace crisp
