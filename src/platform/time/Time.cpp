#include "platform/time/Time.h"

namespace crisp {
namespace {
float& scale() {
    static float s = 1.0f;
    return s;
}
}  // namespace

float Time::TimeScale() {
    return scale();
}
void Time::SetTimeScale(float s) {
    scale() = s > 0.0f ? s : 0.0f;
}

}  // namespace crisp
