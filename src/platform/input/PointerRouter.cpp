#include "platform/input/PointerRouter.h"

#include <vector>

#include "platform/input/PauseControl.h"
#include "platform/input/Swipe.h"
#include "platform/input/TapControl.h"
#include "platform/object/Object.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextField.h"

namespace crisp {

namespace {
struct Hit {
    PointerTarget* target = nullptr;
    DragTrigger* drag = nullptr;
    bool blocked = false;  // something on the screen took the press
};

Hit HitAt(const World& world, const glm::vec2& p) {
    Hit hit;
    std::vector<Canvas*> canvases = Canvas::InDrawOrder(world);
    std::vector<Object*> order;
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        order.clear();
        (*c)->ForEachInDrawOrder([&](Object& o) { order.push_back(&o); });
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            Object& o = **it;
            auto* target = o.GetComponent<PointerTarget>();
            if (target && target->enabled() && target->HitTest(p)) {
                hit.target = target;
                hit.blocked = true;
                return hit;
            }
            auto* drag = o.GetComponent<DragTrigger>();
            if (!hit.drag && drag && drag->enabled() && drag->HitTest(p))
                hit.drag = drag;
            auto* image = o.GetComponent<Image>();
            if (image && image->enabled() && image->blocksPointer && RectTransform::ScreenRectOf(o).Contains(p)) {
                hit.blocked = true;
                return hit;
            }
        }
    }
    return hit;
}
}  // namespace

PointerEvent PointerRouter::EventAt(const glm::vec2& position, const glm::vec2& previous) const {
    return {position, position - previous, pressPosition_};
}

void PointerRouter::Down(World& world, const glm::vec2& position) {
    if (held_)
        Up(world, position_);  // a lost release: finish the old press first
    held_ = true;
    heldTap_ = false;
    swipeable_ = false;
    pressTime_ = world.time().unscaledTime;
    position_ = pressPosition_ = lastTargetPosition_ = lastDragPosition_ = position;
    PointerEvent e = EventAt(position, position);
    OnPointerDown.Raise(e);

    Hit hit = HitAt(world, position);
    // A press away from the field being edited ends its editing, as Enter would.
    if (TextField* editing = world.System<TextFocus>().field(); editing && hit.target != editing)
        editing->Commit();
    drag_ = hit.drag;
    target_ = hit.target;
    if (PointerTarget* t = target_.get()) {
        if (t->interactable) {
            t->pressed_ = true;
            t->PointerDown(e);
        }
        return;
    }
    if (hit.blocked)
        return;
    swipeable_ = true;
    if (hit.drag && hit.drag->holdsTaps) {
        heldTap_ = true;
        return;
    }
    if (TapControl* tap = TapControl::Current(world))
        tap->Tap();
}

void PointerRouter::Move(World& world, const glm::vec2& position) {
    position_ = position;
    if (!held_)
        return;
    if (PointerTarget* t = target_.get(); t && t->pressed_ && t->isActiveAndEnabled()) {
        t->PointerDrag(EventAt(position, lastTargetPosition_));
        lastTargetPosition_ = position;
    }
}

void PointerRouter::Up(World& world, const glm::vec2& position) {
    position_ = position;
    if (!held_)
        return;
    held_ = false;
    PointerTarget* t = target_.get();
    PointerEvent e = EventAt(position, lastTargetPosition_);
    if (t && t->pressed_) {
        t->pressed_ = false;
        bool inside = t->isActiveAndEnabled() && t->interactable && t->HitTest(position);
        t->PointerUp(e, inside);
    }
    target_ = nullptr;
    DragTrigger* d = drag_.get();
    bool dragged = d && d->dragging_;
    EndDrag();
    OnPointerUp.Raise(e);
    if (heldTap_ && !dragged) {
        if (TapControl* tap = TapControl::Current(world))
            tap->Tap();
    }
    heldTap_ = false;
    SwipeDirection direction;
    float seconds = static_cast<float>(world.time().unscaledTime - pressTime_);
    glm::vec2 stroke = (position - pressPosition_) / Canvas::ScaleFactor(Screen::SizeOf(world));
    if (swipeable_ && !dragged && SwipeDetector::Classify(stroke, seconds, direction))
        SwipeDetector::OnSwipe().Raise(direction);
    swipeable_ = false;
}

void PointerRouter::EndDrag() {
    DragTrigger* d = drag_.get();
    drag_ = nullptr;
    if (!d || !d->dragging_)
        return;
    d->dragging_ = false;
    d->OnEndDrag.Raise(EventAt(position_, lastDragPosition_));
}

void PointerRouter::TapKey(World& world) {
    if (TapControl* tap = TapControl::Current(world))
        tap->Tap();
}

void PointerRouter::PauseKey(World& world) {
    if (PauseControl* pause = PauseControl::Current(world))
        pause->Press();
}

void PointerRouter::Input(World& world) {
    DragTrigger* d = drag_.get();
    if (!held_ || !d)
        return;
    if (!d->isActiveAndEnabled()) {
        EndDrag();
        return;
    }
    if (!d->dragging_) {
        float threshold = DRAG_THRESHOLD * Canvas::ScaleFactor(Screen::SizeOf(world));
        if (glm::length(position_ - pressPosition_) < threshold)
            return;
        d->dragging_ = true;
        lastDragPosition_ = position_;
        d->OnBeginDrag.Raise(EventAt(position_, pressPosition_));
        d->OnDrag.Raise(EventAt(position_, pressPosition_));
        return;
    }
    if (position_ == lastDragPosition_)
        return;
    PointerEvent e = EventAt(position_, lastDragPosition_);
    lastDragPosition_ = position_;
    d->OnDrag.Raise(e);
}

}  // namespace crisp
