#include "platform/ui/DragTrigger.h"

#include "platform/ui/RectTransform.h"

namespace crisp {

bool DragTrigger::HitTest(const glm::vec2& screenPoint) const {
    return RectTransform::ScreenRectOf(gameObject()).Contains(screenPoint);
}

}  // namespace crisp
