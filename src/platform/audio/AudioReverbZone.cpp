#include "platform/audio/AudioReverbZone.h"

#include "platform/audio/AudioSystem.h"
#include "platform/scene/World.h"

namespace crisp {

void AudioReverbZone::Awake() {
    world().System<AudioSystem>().Register(*this);
}

void AudioReverbZone::OnDestroy() {
    if (auto* system = world().FindSystem<AudioSystem>())
        system->Unregister(*this);
}

}  // namespace crisp
