#pragma once
// A reverb that the effects sources send into while the zone is enabled. The values are
// those of EFX's standard reverb; the defaults are a small, bright room.
#include "platform/object/Component.h"

namespace crisp {

class AudioReverbZone : public Component {
public:
    float decayTime = 1.2f;  // seconds
    float density = 0.6f;
    float diffusion = 0.9f;
    float gain = 0.32f;
    float gainHF = 0.8f;
    float reflectionsGain = 0.25f;
    float lateReverbGain = 1.0f;
    float wetLevel = 0.5f;  // linear send of each effects source

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace crisp
