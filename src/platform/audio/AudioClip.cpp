#include "platform/audio/AudioClip.h"

#include <cstring>

#include "platform/files/Files.h"
#include "platform/log/Log.h"

namespace crisp {

namespace {

struct Library {
    std::string folder;
    std::map<std::string, std::unique_ptr<AudioClip>> clips;
};

Library& library() {
    static Library lib;
    return lib;
}

std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

namespace wav {

AudioClip Decode(const std::string& name, const std::vector<std::uint8_t>& bytes, std::string& error) {
    AudioClip clip;
    clip.name = name;
    error.clear();
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return clip;
    }
    bool haveFormat = false;
    int bits = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        std::size_t size = Read32(chunk + 4);
        std::size_t body = at + 8;
        if (size > bytes.size() - body) {
            error = "a chunk runs past the end of the file";
            return clip;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            const std::uint8_t* f = bytes.data() + body;
            if (Read16(f) != 1) {
                error = "not PCM";
                return clip;
            }
            clip.channels = Read16(f + 2);
            clip.sampleRate = static_cast<int>(Read32(f + 4));
            bits = Read16(f + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat || bits != 16 || clip.channels < 1 || clip.channels > 2 || clip.sampleRate < 8000 ||
                clip.sampleRate > 192000) {
                error = "not 16-bit mono or stereo PCM";
                return clip;
            }
            std::size_t count = size / 2;
            count -= count % static_cast<std::size_t>(clip.channels);
            clip.samples.resize(count);
            const std::uint8_t* s = bytes.data() + body;
            for (std::size_t i = 0; i < count; ++i)
                clip.samples[i] = static_cast<float>(static_cast<std::int16_t>(Read16(s + 2 * i))) / 32768.0f;
            return clip;
        }
        at = body + size + (size & 1);
    }
    error = "no sound data";
    return clip;
}

std::vector<std::uint8_t> Encode(const AudioClip& clip) {
    std::vector<std::uint8_t> out;
    auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(clip.channels));
    Put32(out, static_cast<std::uint32_t>(clip.sampleRate));
    Put32(out, static_cast<std::uint32_t>(clip.sampleRate * clip.channels * 2));
    Put16(out, static_cast<std::uint16_t>(clip.channels * 2));
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float s : clip.samples) {
        float c = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
        auto v = static_cast<std::int16_t>(c < 0 ? c * 32768.0f - 0.5f : c * 32767.0f + 0.5f);
        Put16(out, static_cast<std::uint16_t>(v));
    }
    return out;
}

}  // namespace wav

void AudioClips::SetFolder(const std::string& folder) {
    library().folder = folder;
}

const std::string& AudioClips::Folder() {
    return library().folder;
}

const AudioClip* AudioClips::Get(const std::string& name) {
    Library& lib = library();
    auto it = lib.clips.find(name);
    if (it != lib.clips.end())
        return it->second.get();
    auto clip = std::make_unique<AudioClip>();
    clip->name = name;
    if (!lib.folder.empty()) {
        std::string path = lib.folder + "/" + name + ".wav";
        std::string error;
        Files::ReadResult read = Files::ReadFile(path);
        if (read.ok()) {
            AudioClip decoded = wav::Decode(name, read.bytes, error);
            if (error.empty())
                *clip = std::move(decoded);
        } else {
            error = read.error.reason;
        }
        if (!error.empty())
            Log::Info("The sound " + name + " could not be read (" + error + "); it stays silent");
    }
    const AudioClip* result = clip.get();
    lib.clips[name] = std::move(clip);
    return result;
}

const AudioClip* AudioClips::Add(AudioClip clip) {
    auto owned = std::make_unique<AudioClip>(std::move(clip));
    const AudioClip* result = owned.get();
    library().clips[result->name] = std::move(owned);
    return result;
}

void AudioClips::Clear() {
    library().clips.clear();
    library().folder.clear();
}

}  // namespace crisp
