#include "platform/random/Random.h"

namespace crisp {
namespace {

// xoshiro128** seeded through splitmix64: small, fast and the same on every platform.
struct Source {
    std::uint32_t s[4];
    void Seed(std::uint64_t seed) {
        for (auto& word : s) {
            seed += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = static_cast<std::uint32_t>((z ^ (z >> 31)) >> 16);
        }
    }
    static std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
    std::uint32_t Next() {
        const std::uint32_t result = Rotl(s[1] * 5, 7) * 9;
        const std::uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 11);
        return result;
    }
};

Source& source() {
    static Source src = [] {
        Source x;
        x.Seed(0x5EED);
        return x;
    }();
    return src;
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
    source().Seed(seed);
}

float Random::Range(float min, float max) {
    // 24 random bits over 2^24 - 1 steps, so both ends can come up.
    const float unit = static_cast<float>(source().Next() >> 8) / static_cast<float>((1u << 24) - 1);
    return min + (max - min) * unit;
}

int Random::Range(int min, int max) {
    if (max <= min)
        return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    const std::uint64_t pick = (static_cast<std::uint64_t>(source().Next()) * span) >> 32;
    return static_cast<int>(min + static_cast<std::int64_t>(pick));
}

}  // namespace crisp
