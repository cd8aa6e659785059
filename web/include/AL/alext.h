#pragma once
// The web build's OpenAL is emscripten's (Web Audio underneath), which offers none of
// OpenAL Soft's extensions: the loopback device and the disconnect report. The sound output
// asks for each by name and is told no (alcIsExtensionPresent), so the calls below are
// never made; they are here, doing nothing, so that its one source serves both builds.
#include <AL/al.h>
#include <AL/alc.h>

#define ALC_CONNECTED 0x313
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_FLOAT_SOFT 0x1406
#define ALC_STEREO_SOFT 0x1501

inline ALCdevice* alcLoopbackOpenDeviceSOFT(const ALCchar*) {
    return nullptr;
}
inline void alcRenderSamplesSOFT(ALCdevice*, ALCvoid*, ALCsizei) {}
