#pragma once
// Sends each press to whoever should have it. A press goes to the topmost interactable
// control under it (canvases front to back, each in reverse draw order); an image that
// blocks the pointer stops the search; with nothing hit it taps the scene's tap control.
// The topmost drag trigger above the control (or above nothing) watches the press and turns
// it into a drag once the pointer has moved far enough. A quick long stroke that no control
// took and that dragged nothing is reported as a swipe (platform/input/Swipe.h).
#include <glm/glm.hpp>

#include "platform/event/Event.h"
#include "platform/object/Handle.h"
#include "platform/scene/World.h"
#include "platform/ui/DragTrigger.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/PointerTarget.h"

namespace crisp {

class PointerRouter : public WorldSystem {
public:
    static constexpr float DRAG_THRESHOLD = 12.0f;  // reference pixels a press moves before it drags

    // Every press and release, whoever takes it (for gesture detectors).
    Event<PointerEvent> OnPointerDown;
    Event<PointerEvent> OnPointerUp;

    void Down(World& world, const glm::vec2& position);
    void Move(World& world, const glm::vec2& position);
    void Up(World& world, const glm::vec2& position);
    void TapKey(World& world);
    void PauseKey(World& world);

    glm::vec2 position() const { return position_; }
    bool held() const { return held_; }

    void Input(World& world) override;  // drag events, once a frame

private:
    PointerEvent EventAt(const glm::vec2& position, const glm::vec2& previous) const;
    void EndDrag();

    glm::vec2 position_{0.0f};
    glm::vec2 pressPosition_{0.0f};
    glm::vec2 lastTargetPosition_{0.0f};
    glm::vec2 lastDragPosition_{0.0f};
    double pressTime_ = 0.0;  // real seconds, when the press began
    bool held_ = false;
    bool heldTap_ = false;    // a tap waits for the release (a drag trigger that holds taps)
    bool swipeable_ = false;  // no control took the press and nothing dragged
    Handle<PointerTarget> target_;
    Handle<DragTrigger> drag_;
};

}  // namespace crisp
