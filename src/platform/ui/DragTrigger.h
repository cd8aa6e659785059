#pragma once
// Reports drags that begin on its object's box. It takes no presses: a press on it still
// reaches the control or the tap control under it; only moving the pointer far enough
// while held makes it a drag. While dragging, OnDrag comes once a frame in which the
// pointer moved. With `holdsTaps`, a press on it taps the scene only when it is released
// without having become a drag, so looking around never pops the toast.
#include "platform/event/Event.h"
#include "platform/object/Component.h"
#include "platform/ui/PointerEvent.h"

namespace crisp {

class DragTrigger : public Component {
public:
    Event<PointerEvent> OnBeginDrag;
    Event<PointerEvent> OnDrag;
    Event<PointerEvent> OnEndDrag;
    bool holdsTaps = false;

    bool HitTest(const glm::vec2& screenPoint) const;  // pixels
    bool dragging() const { return dragging_; }

private:
    friend class PointerRouter;
    bool dragging_ = false;
};

}  // namespace crisp
