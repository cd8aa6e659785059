#include "platform/ui/PointerTarget.h"

#include "platform/ui/RectTransform.h"

namespace crisp {

bool PointerTarget::HitTest(const glm::vec2& screenPoint) const {
    return RectTransform::ScreenRectOf(gameObject()).Contains(screenPoint);
}

}  // namespace crisp
