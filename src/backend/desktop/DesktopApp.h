#pragma once
// The desktop front end: a window, the GL renderer as a system of the world, SDL input
// and gamepad haptics, and the frame loop that measures real time and steps the world.
// Make the World after the app (and so destroy it first): its renderer frees GL objects.
#include <chrono>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace crisp {

class World;
class DesktopWindow;
class DesktopInput;
class Gamepads;
class GlRenderer;
class ReplayRecorder;
class ReplayPlayer;

struct DesktopOptions {
    static constexpr glm::ivec2 MIN_WINDOW_SIZE{120, 200};  // window points, the window's own least
    glm::ivec2 windowSize{540, 960};                        // window points
    std::optional<bool> fullscreen;                         // empty: as the player last left it
    bool vsync = true;
    std::string screenshotPath;  // written after `frames` frames (or at the end of the run)
    int frames = 0;              // > 0: run this many frames, then end
    float fixedStep = 0.0f;      // > 0: seconds each frame advances, instead of the real time
    bool stats = false;          // print frame-time figures at the end, and each scene's first frame
    // Presses each control in turn once it is on an enabled canvas, a frame or more after the
    // one before (benchmarks, and reaching a screen to look at it).
    std::vector<std::string> pressWhenShown;
    // Each frame advances a time drawn evenly between these two (seconds), when above 0: a
    // game at an uneven frame rate, the same every run (tests).
    glm::vec2 frameTimes{0.0f};
    // Told each frame's screen size and time before the frame is stepped, and the
    // application's pauses: the game's replay.
    ReplayRecorder* recorder = nullptr;
    // Plays a replay instead: its frames' times and input, none of the player's; the run
    // ends with its last frame.
    ReplayPlayer* player = nullptr;
    std::function<void()> report;  // F9: a bug report
    std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();
};

class DesktopApp {
public:
    explicit DesktopApp(DesktopOptions options);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Opens the window and the renderer and gives the world its renderer. False with the
    // reason in `error`; `noDisplay` when there is no display to open a window on at all.
    bool Open(World& world, std::string& error, bool& noDisplay);
    // Runs until the world quits or the frame count is reached. The process's exit code.
    int Run(World& world);

private:
    bool SaveScreenshot(const std::string& path);

    DesktopOptions options_;
    std::unique_ptr<DesktopWindow> window_;
    std::unique_ptr<Gamepads> pads_;
    std::unique_ptr<DesktopInput> input_;
    GlRenderer* renderer_ = nullptr;  // owned by the world
};

}  // namespace crisp
