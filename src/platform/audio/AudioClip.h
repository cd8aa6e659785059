#pragma once
// Clips: decoded sound, kept as float samples, interleaved when there are two channels.
// The clip library reads the game's sound files once a run; a clip that cannot be read is
// an empty one that plays as silence, reported once in the log by name.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace crisp {

class AudioClip {
public:
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1..1

    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    float length() const {
        return sampleRate > 0 ? static_cast<float>(frames()) / static_cast<float>(sampleRate) : 0.0f;
    }
    bool empty() const { return samples.empty(); }
};

// The game's clips by name, read from "<folder>/<name>.wav" on first use and kept for the
// run. Clips live until Clear(), so components hold plain pointers to them.
class AudioClips {
public:
    // The folder of the sound files. Without one every clip is empty and nothing is logged
    // (headless runs and tests that do not listen).
    static void SetFolder(const std::string& folder);
    static const std::string& Folder();
    // Never null.
    static const AudioClip* Get(const std::string& name);
    // Adds a clip made in code (tests, tools); replaces one of the same name.
    static const AudioClip* Add(AudioClip clip);
    static void Clear();
};

// RIFF WAVE of 16-bit PCM, mono or stereo.
namespace wav {
// Empty `error` on success.
AudioClip Decode(const std::string& name, const std::vector<std::uint8_t>& bytes, std::string& error);
std::vector<std::uint8_t> Encode(const AudioClip& clip);
}  // namespace wav

}  // namespace crisp
