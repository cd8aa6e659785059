#include "core/Handle.h"

#include "platform/log/Log.h"
#include "platform/math/Math.h"
#include "platform/object/Object.h"
#include "platform/scene/World.h"
#include "platform/tween/Tweens.h"

namespace crisp::toaster {

void Handle::Awake() {
    if (game)
        game->OnStopTimeAfterGameRestartDelay.Add(this, &Handle::ResetHandle);
    if (bottom)
        gameObject().SetPosition(bottom->position());
}

void Handle::LateUpdate() {
    if (!game || game->IsStopped() || !top || !bottom)
        return;
    gameObject().SetPosition(math::Lerp(bottom->position(), top->position(), game->Value()));
}

void Handle::ResetHandle(float intervalTime) {
    Log::Info("Resetting handle");
    if (!bottom)
        return;
    world().System<Tweens>().Move(gameObject(), bottom->position(), intervalTime / 3.0f);
}

}  // namespace crisp::toaster
