#pragma once
// The game's window: portrait, resizable, HiDPI-aware, with a GL 3.3 core context (or
// GLES 3.0 where that is what the system has). Fullscreen is toggled by the player and
// remembered in the preferences.
#include <SDL.h>

#include <glm/glm.hpp>
#include <optional>
#include <string>

namespace crisp {

class DesktopWindow {
public:
    static constexpr const char* PP_FULLSCREEN = "display_fullscreen";
    static constexpr glm::ivec2 DEFAULT_SIZE{540, 960};    // window points
    static constexpr const char* ENV_GLES = "CRISP_GLES";  // "1": a GLES 3.0 context first

    struct Options {
        glm::ivec2 size = DEFAULT_SIZE;  // window points
        std::optional<bool> fullscreen;  // empty: as the player last left it
        bool vsync = true;
    };

    DesktopWindow() = default;
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Starts SDL's video and opens the window. False, with the reason in `error`, when there
    // is no display or no usable GL; `noDisplay` tells the first case from the second.
    bool Open(const Options& options, std::string& error, bool& noDisplay);

    void ToggleFullscreen();  // and remembers the choice
    void SetFullscreen(bool on);
    bool fullscreen() const;
    glm::ivec2 DrawableSize() const;  // pixels
    glm::ivec2 WindowSize() const;    // points, as mouse positions are given
    void Swap();

    bool gles() const { return gles_; }
    bool vsync() const { return vsync_; }
    void SetVsync(bool on);
    const std::string& driver() const { return driver_; }
    const std::string& glVersion() const { return glVersion_; }

private:
    bool CreateContext(bool gles);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool gles_ = false;
    bool vsync_ = false;
    bool videoStarted_ = false;
    bool shownOnce_ = false;  // a frame has been presented
    std::string driver_;
    std::string glVersion_;
};

}  // namespace crisp
