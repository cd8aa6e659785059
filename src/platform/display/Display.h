#pragma once
// The window as the game asks for it: fullscreen, vsync, the target frame rate and whether
// the frame-rate label shows. Process-wide, like the window itself; the game sets what it
// wants and a backend applies it before the next frame and reports back what holds.
// Headless nothing is applied and the values just stay.
namespace crisp {

class Display {
public:
    static constexpr int DEFAULT_TARGET_FRAME_RATE = 60;  // frames per second

    static bool Fullscreen();
    static void SetFullscreen(bool on);  // asks the backend
    static bool Vsync();
    static void SetVsync(bool on);  // asks the backend
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);  // 0 or less: as fast as it goes
    static bool ShowFrameRate();
    static void SetShowFrameRate(bool on);

    // For backends: what the game asked for since the last call, then cleared.
    struct Requests {
        bool fullscreen = false;  // Fullscreen() changed
        bool vsync = false;       // Vsync() changed
    };
    static Requests TakeRequests();
    // For backends: what really holds (the player may have left fullscreen by a key).
    static void Report(bool fullscreen, bool vsync);

    static void Reset();  // the defaults, nothing asked (tests)
};

}  // namespace crisp
