#pragma once
// The world's sound through OpenAL Soft: one AL source per audio source, gains from the
// mixer's decibels, the EFX reverb where the device offers it. A missing, silent (the null
// driver) or failing device leaves the game silent with one log line; a device that goes
// away mid-game is reported once and reopened at most once every few seconds. Nothing here
// stops or stalls a frame for long.
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSystem.h"

namespace crisp {

class AudioClip;
class AudioSource;
class World;

class AlAudioOutput : public AudioOutput {
public:
    static constexpr int SAMPLE_RATE = 48000;
    static constexpr int REFRESH_HZ = 100;  // a mixer period of 10 ms
    static constexpr float REOPEN_SECONDS = 3.0f;

    // The system's default device, or null (logged once) when there is none to hear.
    static std::unique_ptr<AlAudioOutput> OpenDevice();
    // A device that mixes on demand into memory (ALC_SOFT_loopback): no sound card, and
    // the mixed output can be looked at. Null when OpenAL Soft does not offer it.
    static std::unique_ptr<AlAudioOutput> OpenLoopback(int sampleRate = SAMPLE_RATE);

    ~AlAudioOutput() override;
    AlAudioOutput(const AlAudioOutput&) = delete;
    AlAudioOutput& operator=(const AlAudioOutput&) = delete;

    void Update(const AudioSystem& system) override;
    void SourceGone(const AudioSource& source) override;

    // Loopback only: mixes the next `frames` frames as interleaved stereo floats.
    void Render(float* stereo, int frames);
    int sampleRate() const { return sampleRate_; }
    bool hasReverb() const { return reverbSlot_ != 0; }
    bool connected() const { return context_ != nullptr; }

private:
    struct Voice {
        unsigned source = 0;
        unsigned tail = 0;   // a sound cut short by a restart, fading out
        int tailFrames = 0;  // updates until the tail is stopped
        bool fresh = true;   // nothing set on `source` yet
        const AudioClip* clip = nullptr;
        std::uint32_t serial = 0;
        bool playing = false;
        float gain = -1.0f;
        float pitch = -1.0f;
        int loop = -1;
        int relative = -1;
        int send = -1;
    };
    struct Buffer {
        unsigned id = 0;
        std::size_t frames = 0;
    };

    AlAudioOutput() = default;
    bool Open(bool loopback, int sampleRate, std::string& error);
    void Close();
    void CheckConnection();
    Voice& VoiceOf(const AudioSource& source);
    unsigned BufferOf(const AudioClip* clip);
    void UpdateReverb(const AudioSystem& system);

    void* device_ = nullptr;   // ALCdevice
    void* context_ = nullptr;  // ALCcontext
    bool loopback_ = false;
    bool lost_ = false;
    int sampleRate_ = SAMPLE_RATE;
    std::chrono::steady_clock::time_point nextReopen_{};
    std::map<const AudioSource*, Voice> voices_;
    std::map<const AudioClip*, Buffer> buffers_;
    unsigned reverbEffect_ = 0;
    unsigned reverbSlot_ = 0;
    const void* reverbZone_ = nullptr;
    float reverbWet_ = -1.0f;
    bool paused_ = false;
};

// The desktop's hook: opens the default device and, when there is one to hear, gives the
// world's sound an output and the clips their folder.
void InstallDesktopAudio(World& world);

}  // namespace crisp
