#pragma once
// Frame times. The time scale is process-wide (it outlives scenes); everything else about
// time belongs to a world.
#include <cstdint>

namespace crisp {

struct FrameTime {
    static constexpr float MAX_FRAME_SECONDS = 1.0f / 3.0f;  // a longer frame is cut to this

    float deltaTime = 0.0f;          // scaled seconds of this frame
    float unscaledDeltaTime = 0.0f;  // real seconds of this frame
    double time = 0.0;               // scaled seconds since the world began
    double unscaledTime = 0.0;       // real seconds since the world began
    std::uint64_t frameCount = 0;    // frames stepped so far; the first frame is 1
};

class Time {
public:
    // The time scale: 1 at start, 0 halts everything that counts scaled time.
    static float TimeScale();
    static void SetTimeScale(float scale);  // negative values are taken as 0
};

}  // namespace crisp
