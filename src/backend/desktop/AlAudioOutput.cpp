#include "backend/desktop/AlAudioOutput.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <SDL_timer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "backend/desktop/WebPage.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioReverbZone.h"
#include "platform/audio/AudioSource.h"
#include "platform/log/Log.h"
#include "platform/object/Object.h"
#include "platform/scene/World.h"

namespace crisp {

namespace {

ALCdevice* Dev(void* p) {
    return static_cast<ALCdevice*>(p);
}
ALCcontext* Ctx(void* p) {
    return static_cast<ALCcontext*>(p);
}

// Whether OpenAL Soft would pick its null driver: the first driver ALSOFT_DRIVERS names
// (leaving out those it refuses with a '-').
bool NullDriverFirst() {
    const char* env = std::getenv("ALSOFT_DRIVERS");
    if (!env)
        return false;
    std::string list = env;
    std::size_t at = 0;
    while (at <= list.size()) {
        std::size_t end = list.find(',', at);
        if (end == std::string::npos)
            end = list.size();
        std::string name = list.substr(at, end - at);
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (!name.empty() && name[0] != '-')
            return name == "null";
        at = end + 1;
    }
    return false;
}

}  // namespace

std::unique_ptr<AlAudioOutput> AlAudioOutput::OpenDevice() {
    std::unique_ptr<AlAudioOutput> out(new AlAudioOutput());
    std::string error;
    if (!out->Open(false, SAMPLE_RATE, error)) {
        Log::Info("Sound is off: " + error);
        return nullptr;
    }
    return out;
}

std::unique_ptr<AlAudioOutput> AlAudioOutput::OpenLoopback(int sampleRate) {
    std::unique_ptr<AlAudioOutput> out(new AlAudioOutput());
    std::string error;
    if (!out->Open(true, sampleRate, error)) {
        Log::Info("Sound is off: " + error);
        return nullptr;
    }
    return out;
}

AlAudioOutput::~AlAudioOutput() {
    if (!loopback_ && !faded_)
        FadeOut(QUIT_FADE_SECONDS);
    Close();
}

double AlAudioOutput::MixClock() const {
    if (loopback_)
        return static_cast<double>(rendered_) / sampleRate_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void AlAudioOutput::FadeOut(float seconds) {
    if (!context_ || faded_)
        return;
    faded_ = true;
    if (loopback_) {
        fadeFrames_ = std::max(1LL, std::llround(static_cast<double>(seconds) * sampleRate_));
        fadeLeft_ = fadeFrames_;
        return;
    }
    // The device mixes on its own: the listener's gain comes down in steps of a few
    // milliseconds, each ramped by the mixer, and the last one is given time to be heard.
    constexpr int STEP_MS = 5;
    int steps = std::max(1, static_cast<int>(seconds * 1000.0f) / STEP_MS);
    for (int i = 1; i <= steps; ++i) {
        alListenerf(AL_GAIN, 1.0f - static_cast<float>(i) / static_cast<float>(steps));
        SDL_Delay(STEP_MS);
    }
    SDL_Delay(2 * 1000 / REFRESH_HZ);
}

bool AlAudioOutput::Open(bool loopback, int sampleRate, std::string& error) {
    loopback_ = loopback;
    sampleRate_ = sampleRate;
    ALCdevice* device = nullptr;
    if (loopback) {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            error = "OpenAL offers no loopback device";
            return false;
        }
        device = alcLoopbackOpenDeviceSOFT(nullptr);
    } else {
        // OpenAL Soft's null driver always opens but nobody hears it: not worth mixing for.
        if (NullDriverFirst()) {
            error = "the sound driver is the null one";
            return false;
        }
        device = alcOpenDevice(nullptr);
    }
    if (!device) {
        error = "no sound device could be opened";
        return false;
    }
    std::vector<ALCint> attributes = {ALC_FREQUENCY, sampleRate};
    // The browser's OpenAL mixes in Web Audio's own blocks and refuses a context that asks
    // for a refresh rate.
    if (!WebPage::InBrowser())
        attributes.insert(attributes.end(), {ALC_REFRESH, REFRESH_HZ});
    if (loopback) {
        attributes.insert(attributes.end(),
                          {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT});
    }
    bool efx = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
    if (efx)
        attributes.insert(attributes.end(), {ALC_MAX_AUXILIARY_SENDS, 1});
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        error = "the sound device refused to start";
        return false;
    }
    device_ = device;
    context_ = context;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    if (efx) {
        alGetError();
        alGenEffects(1, &reverbEffect_);
        alEffecti(reverbEffect_, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
        alGenAuxiliaryEffectSlots(1, &reverbSlot_);
        if (alGetError() != AL_NO_ERROR) {
            reverbEffect_ = 0;
            reverbSlot_ = 0;
        } else {
            alAuxiliaryEffectSlotf(reverbSlot_, AL_EFFECTSLOT_GAIN, 0.0f);
        }
    }
    reverbZone_ = nullptr;
    reverbWet_ = -1.0f;
    return true;
}

void AlAudioOutput::Close() {
    if (!context_ && !device_)
        return;
    if (context_) {
        for (auto& [source, voice] : voices_) alDeleteSources(1, &voice.source);
        StopRetired(true);
        for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.id);
        if (reverbSlot_)
            alDeleteAuxiliaryEffectSlots(1, &reverbSlot_);
        if (reverbEffect_)
            alDeleteEffects(1, &reverbEffect_);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(Ctx(context_));
    }
    voices_.clear();
    buffers_.clear();
    retired_.clear();
    paused_ = false;
    reverbSlot_ = 0;
    reverbEffect_ = 0;
    if (device_)
        alcCloseDevice(Dev(device_));
    context_ = nullptr;
    device_ = nullptr;
}

void AlAudioOutput::CheckConnection() {
    if (lost_) {
        auto now = std::chrono::steady_clock::now();
        if (now < nextReopen_)
            return;
        nextReopen_ = now + std::chrono::milliseconds(static_cast<int>(REOPEN_SECONDS * 1000.0f));
        std::string error;
        if (Open(false, sampleRate_, error))
            lost_ = false;
        return;
    }
    if (loopback_ || !device_ || !alcIsExtensionPresent(Dev(device_), "ALC_EXT_disconnect"))
        return;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(Dev(device_), ALC_CONNECTED, 1, &connected);
    if (connected)
        return;
    Log::Info("The sound device went away; the game tries to reopen it every few seconds");
    Close();
    lost_ = true;
    nextReopen_ =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(REOPEN_SECONDS * 1000.0f));
}

unsigned AlAudioOutput::BufferOf(const AudioClip* clip) {
    if (!clip || clip->empty())
        return 0;
    auto it = buffers_.find(clip);
    if (it != buffers_.end() && it->second.frames == clip->frames())
        return it->second.id;
    if (it != buffers_.end()) {
        alDeleteBuffers(1, &it->second.id);
        buffers_.erase(it);
    }
    std::vector<std::int16_t> pcm(clip->samples.size());
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        float s = std::clamp(clip->samples[i], -1.0f, 1.0f);
        pcm[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
    }
    Buffer b;
    b.frames = clip->frames();
    alGetError();
    alGenBuffers(1, &b.id);
    alBufferData(b.id, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b.id);
        Log::Info("The sound " + clip->name + " could not be given to the device; it stays silent");
        b.id = 0;
    }
    buffers_[clip] = b;
    return b.id;
}

AlAudioOutput::Voice& AlAudioOutput::VoiceOf(const AudioSource& source) {
    auto it = voices_.find(&source);
    if (it != voices_.end())
        return it->second;
    Voice v;
    alGenSources(1, &v.source);
    return voices_.emplace(&source, v).first->second;
}

void AlAudioOutput::SourceGone(const AudioSource& source) {
    auto it = voices_.find(&source);
    if (it == voices_.end())
        return;
    if (context_) {
        Voice& v = it->second;
        if (Sounding(v))
            Retire(v);
        alDeleteSources(1, &v.source);
    }
    voices_.erase(it);
}

bool AlAudioOutput::Sounding(Voice& v) {
    if (!v.sounding)
        return false;
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    v.sounding = state == AL_PLAYING || state == AL_PAUSED;
    return v.sounding;
}

void AlAudioOutput::Retire(Voice& v) {
    // The gain falls to 0 over the next mix; the source is stopped once that is heard.
    alSourcef(v.source, AL_GAIN, 0.0f);
    retired_.push_back({v.source, MixClock() + RETIRE_SECONDS});
    alGenSources(1, &v.source);
    v.fresh = true;
    v.sounding = false;
    v.started = false;
}

void AlAudioOutput::StopRetired(bool all) {
    double now = MixClock();
    auto done = [&](const Retired& r) {
        if (!all && now < r.until)
            return false;
        alSourceStop(r.source);
        alDeleteSources(1, &r.source);
        return true;
    };
    retired_.erase(std::remove_if(retired_.begin(), retired_.end(), done), retired_.end());
}

void AlAudioOutput::SetPaused(bool paused) {
    // Away, nothing is heard: the listener's gain ramps to 0 over the next mix and back to 1
    // on the return, and the sources go on silently meanwhile (holding them would need the
    // fade mixed first, and a game away steps no more frames to see that through).
    paused_ = paused;
    alListenerf(AL_GAIN, paused ? 0.0f : 1.0f);
}

void AlAudioOutput::UpdateReverb(const AudioSystem& system) {
    if (!reverbSlot_)
        return;
    const AudioReverbZone* zone = system.ActiveReverb();
    float wet = zone ? zone->wetLevel : 0.0f;
    if (zone && zone != reverbZone_) {
        alEffectf(reverbEffect_, AL_REVERB_DECAY_TIME, std::clamp(zone->decayTime, 0.1f, 20.0f));
        alEffectf(reverbEffect_, AL_REVERB_DENSITY, std::clamp(zone->density, 0.0f, 1.0f));
        alEffectf(reverbEffect_, AL_REVERB_DIFFUSION, std::clamp(zone->diffusion, 0.0f, 1.0f));
        alEffectf(reverbEffect_, AL_REVERB_GAIN, std::clamp(zone->gain, 0.0f, 1.0f));
        alEffectf(reverbEffect_, AL_REVERB_GAINHF, std::clamp(zone->gainHF, 0.0f, 1.0f));
        alEffectf(reverbEffect_, AL_REVERB_REFLECTIONS_GAIN, std::clamp(zone->reflectionsGain, 0.0f, 3.16f));
        alEffectf(reverbEffect_, AL_REVERB_LATE_REVERB_GAIN, std::clamp(zone->lateReverbGain, 0.0f, 10.0f));
        alAuxiliaryEffectSloti(reverbSlot_, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(reverbEffect_));
        reverbZone_ = zone;
    }
    if (wet != reverbWet_) {
        alAuxiliaryEffectSlotf(reverbSlot_, AL_EFFECTSLOT_GAIN, wet);
        reverbWet_ = wet;
    }
}

void AlAudioOutput::Update(const AudioSystem& system) {
    CheckConnection();
    if (!context_ || faded_)
        return;
    StopRetired(false);
    alListener3f(AL_POSITION, system.listenerPosition.x, system.listenerPosition.y, system.listenerPosition.z);
    if (system.applicationPaused() != paused_)
        SetPaused(system.applicationPaused());
    if (paused_)
        return;
    UpdateReverb(system);
    for (const AudioSource* s : system.sources()) {
        Voice& v = VoiceOf(*s);
        bool shouldPlay = s->isPlaying() && s->isActiveAndEnabled() && s->clip && !s->clip->empty();
        bool start = shouldPlay && (s->playSerial() != v.serial || !v.started);
        // A sound that ran to its clip's end is left to finish on the device, which knows
        // when its buffer is played out; anything else that ends its sound fades it out.
        bool playsOut = !shouldPlay && s->ranOut() && s->isActiveAndEnabled() && s->clip == v.clip;
        bool letGo = start || s->clip != v.clip || (!shouldPlay && !playsOut);
        if (letGo && Sounding(v))
            Retire(v);
        if (v.fresh || s->clip != v.clip) {
            alSourcei(v.source, AL_BUFFER, static_cast<ALint>(BufferOf(s->clip)));
            v.clip = s->clip;
            v.gain = v.pitch = -1.0f;
            v.loop = v.relative = v.send = -1;
            v.fresh = false;
        }
        const AudioMixerGroup& group = system.GroupOf(*s);
        float gain = s->volume * group.Gain();
        if (gain != v.gain) {
            alSourcef(v.source, AL_GAIN, gain);
            v.gain = gain;
        }
        float pitch = std::max(s->pitch, 0.01f);
        if (pitch != v.pitch) {
            alSourcef(v.source, AL_PITCH, pitch);
            v.pitch = pitch;
        }
        if (int loop = s->loop ? 1 : 0; loop != v.loop) {
            alSourcei(v.source, AL_LOOPING, loop);
            v.loop = loop;
        }
        int relative = s->spatialBlend > 0.0f ? 0 : 1;
        if (relative != v.relative) {
            alSourcei(v.source, AL_SOURCE_RELATIVE, relative);
            if (relative)
                alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
            v.relative = relative;
        }
        if (!relative) {
            glm::vec3 p = s->gameObject().position();
            alSource3f(v.source, AL_POSITION, p.x, p.y, p.z);
            alSourcef(v.source, AL_REFERENCE_DISTANCE, s->minDistance);
            alSourcef(v.source, AL_MAX_DISTANCE, s->maxDistance);
        }
        int send = reverbSlot_ && group.name() == AudioSystem::EFFECTS_GROUP ? 1 : 0;
        if (send != v.send) {
            alSource3i(v.source, AL_AUXILIARY_SEND_FILTER, send ? static_cast<ALint>(reverbSlot_) : AL_EFFECTSLOT_NULL,
                       0, AL_FILTER_NULL);
            v.send = send;
        }
        if (start) {
            // Only an offset inside the clip: OpenAL Soft refuses one past its end (and plays
            // from the start), the browser's OpenAL fails on it.
            if (s->time() > 0.0f && s->time() < s->clip->length())
                alSourcef(v.source, AL_SEC_OFFSET, s->time());
            alSourcePlay(v.source);
            v.sounding = true;
        }
        v.started = shouldPlay;
        v.serial = s->playSerial();
    }
}

void AlAudioOutput::Render(float* stereo, int frames) {
    if (!loopback_ || !device_) {
        std::fill(stereo, stereo + static_cast<std::ptrdiff_t>(2) * frames, 0.0f);
        return;
    }
    if (fadeLeft_ <= 0 || !context_) {
        alcRenderSamplesSOFT(Dev(device_), stereo, frames);
        rendered_ += frames;
        return;
    }
    // Fading out: the listener's gain steps down every few frames, each step ramped by the
    // mixer across its frames, so the fall is smooth.
    constexpr int STEP = 32;
    for (int done = 0; done < frames;) {
        int n = std::min(STEP, frames - done);
        fadeLeft_ = std::max(0LL, fadeLeft_ - n);
        alListenerf(AL_GAIN, static_cast<float>(fadeLeft_) / static_cast<float>(fadeFrames_));
        alcRenderSamplesSOFT(Dev(device_), stereo + static_cast<std::ptrdiff_t>(2) * done, n);
        done += n;
    }
    rendered_ += frames;
}

void InstallDesktopAudio(World& world) {
    std::unique_ptr<AlAudioOutput> output = AlAudioOutput::OpenDevice();
    if (!output)
        return;
    // The sound files are in the resource folders, like every other asset.
    const std::string folder = Assets::Subfolder(Assets::SOUND_FOLDER);
    if (folder.empty())
        Log::Info(std::string("No resource folder holds ") + Assets::SOUND_FOLDER + "/: the game plays silent");
    AudioClips::SetFolder(folder);
    world.System<AudioSystem>().SetOutput(std::move(output));
}

}  // namespace crisp
