#pragma once
// The process-wide random source, seeded for reproducible runs.
#include <cstdint>

namespace crisp {

class Random {
public:
    static void Seed(std::uint64_t seed);
    // Uniform in [min, max], both ends possible.
    static float Range(float min, float max);
    // Uniform in [min, max); returns min when the range is empty.
    static int Range(int min, int max);
    // Uniform in [0, 1].
    static float Value() { return Range(0.0f, 1.0f); }
};

}  // namespace crisp
