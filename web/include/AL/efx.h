#pragma once
// The effects extension (EFX), which the browser's OpenAL does not offer: the sound
// output finds ALC_EXT_EFX missing and plays without its reverb, so these do nothing (see
// alext.h beside this).
#include <AL/al.h>
#include <AL/alc.h>

#define ALC_MAX_AUXILIARY_SENDS 0x20003
#define AL_AUXILIARY_SEND_FILTER 0x20006
#define AL_REVERB_DENSITY 0x0001
#define AL_REVERB_DIFFUSION 0x0002
#define AL_REVERB_GAIN 0x0003
#define AL_REVERB_GAINHF 0x0004
#define AL_REVERB_DECAY_TIME 0x0005
#define AL_REVERB_REFLECTIONS_GAIN 0x0007
#define AL_REVERB_LATE_REVERB_GAIN 0x0009
#define AL_EFFECT_TYPE 0x8001
#define AL_EFFECT_REVERB 0x0001
#define AL_EFFECTSLOT_EFFECT 0x0001
#define AL_EFFECTSLOT_GAIN 0x0002
#define AL_EFFECTSLOT_NULL 0x0000
#define AL_FILTER_NULL 0x0000

inline void alGenEffects(ALsizei, ALuint* effects) {
    *effects = 0;
}
inline void alDeleteEffects(ALsizei, const ALuint*) {}
inline void alEffecti(ALuint, ALenum, ALint) {}
inline void alEffectf(ALuint, ALenum, ALfloat) {}
inline void alGenAuxiliaryEffectSlots(ALsizei, ALuint* slots) {
    *slots = 0;
}
inline void alDeleteAuxiliaryEffectSlots(ALsizei, const ALuint*) {}
inline void alAuxiliaryEffectSloti(ALuint, ALenum, ALint) {}
inline void alAuxiliaryEffectSlotf(ALuint, ALenum, ALfloat) {}
