#include "backend/desktop/DesktopWindow.h"

#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "backend/desktop/WebPage.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

namespace crisp {

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool LEAK_CHECKED = true;
#elif defined(__has_feature)
constexpr bool LEAK_CHECKED = __has_feature(address_sanitizer);
#else
constexpr bool LEAK_CHECKED = false;
#endif

std::set<std::string> LoadedLibraries() {
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::set<std::string>*>(out)->insert(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

// The GL driver keeps process-wide caches that it never frees, and shutting SDL's video
// down unloads it. LeakSanitizer then finds those blocks with nothing left pointing at
// them and no library to name, and fails the run for the driver's sake. Keeping what
// the window and context loaded until the process ends leaves the caches reachable from
// the driver's own data, while everything of ours is checked as before.
void KeepLoadedSince(const std::set<std::string>& before) {
    for (const std::string& name : LoadedLibraries()) {
        if (!before.count(name))
            dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
}
}  // namespace

DesktopWindow::~DesktopWindow() {
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
    if (videoStarted_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DesktopWindow::CreateContext(bool gles) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The scene has its own depth and multisampling; the screen only receives the result.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_)
        return false;
    gles_ = gles;
    return true;
}

bool DesktopWindow::Open(const Options& options, std::string& error, bool& noDisplay) {
    noDisplay = false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        noDisplay = true;
        return false;
    }
    videoStarted_ = true;
    driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // Without a display SDL falls back to drawing nowhere; only take that when asked for.
    bool headlessDriver = driver_ == "offscreen" || driver_ == "dummy";
    if (headlessDriver && !(asked && driver_ == asked)) {
        error = "no display to open a window on";
        noDisplay = true;
        return false;
    }

    glm::ivec2 size = glm::max(options.size, glm::ivec2(120, 200));
    // In a browser the page sizes the canvas (and the window follows it at each frame, in
    // Swap): SDL's own resizing would take the whole browser window instead.
    const bool page = WebPage::InBrowser();
    if (page && WebPage::CanvasBox().x > 0)
        size = WebPage::CanvasBox();
    SDL_Rect usable;
    if (!headlessDriver && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 &&
        options.size == DEFAULT_SIZE) {
        // Keep the default portrait window inside a small or landscape screen.
        float fit = std::min(1.0f, 0.92f * static_cast<float>(usable.h) / static_cast<float>(size.y));
        size = glm::ivec2(glm::vec2(size) * fit);
    }
    std::set<std::string> librariesBefore;
    if (LEAK_CHECKED)
        librariesBefore = LoadedLibraries();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!page)
        flags |= SDL_WINDOW_RESIZABLE;
    // In a browser SDL picks the canvas's WebGL attributes when it opens the window, not with
    // the context: without these the drawing buffer gets SDL's default depth buffer, which the
    // browser clears and keeps beside each frame for nothing.
    if (page) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    }
    window_ = SDL_CreateWindow("Crisp", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
    if (!window_) {
        error = std::string("the window could not be opened: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 120, 200);
    // CRISP_GLES=1 asks for GLES first, to try the renderer as phones and browsers run it.
    const char* preferGles = std::getenv(ENV_GLES);
    bool esFirst = preferGles && std::strcmp(preferGles, "1") == 0;
    if (!CreateContext(esFirst) && !CreateContext(!esFirst)) {
        error = std::string("neither OpenGL 3.3 nor OpenGL ES 3.0 is available: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    if (LEAK_CHECKED)
        KeepLoadedSince(librariesBefore);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    glVersion_ = version ? version : "";

    if (page) {
        vsync_ = true;  // the browser's animation frames pace the loop (Swap)
    } else if (options.vsync) {
        // Adaptive sync where offered, plain sync otherwise; without either, the loop runs free.
        vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
    }

    bool full = !page && options.fullscreen.value_or(Prefs::GetInt(PP_FULLSCREEN, 0) != 0);
    if (full)
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return true;
}

void DesktopWindow::SetFullscreen(bool on) {
    if (!window_)
        return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Info(std::string("Fullscreen could not be switched: ") + SDL_GetError());
    }
}

void DesktopWindow::ToggleFullscreen() {
    bool on = !fullscreen();
    SetFullscreen(on);
    Prefs::SetInt(PP_FULLSCREEN, on ? 1 : 0);
}

bool DesktopWindow::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

glm::ivec2 DesktopWindow::DrawableSize() const {
    int w = 0, h = 0;
    if (window_)
        SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 DesktopWindow::WindowSize() const {
    int w = 0, h = 0;
    if (window_)
        SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

void DesktopWindow::Swap() {
    if (!window_)
        return;
    // In a browser the frame is shown when the program gives the browser its turn, which
    // NextFrame does; SDL's swap would give it one more (an asyncify sleep through SDL's
    // table of video calls, whose indirect call the frame loop's unwinding cannot pass).
    if (!WebPage::InBrowser()) {
        SDL_GL_SwapWindow(window_);
    } else {
        if (!shownOnce_)
            WebPage::FirstFrameShown();
        shownOnce_ = true;
        WebPage::NextFrame();
        // The page's box may have changed meanwhile (a turned phone, a resized browser).
        glm::ivec2 box = WebPage::CanvasBox();
        if (box.x > 0 && box.y > 0 && box != WindowSize())
            SDL_SetWindowSize(window_, box.x, box.y);
    }
}

void DesktopWindow::SetVsync(bool on) {
    if (WebPage::InBrowser()) {
        vsync_ = true;  // the browser's frames, whatever is asked
    } else if (on) {
        vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
        vsync_ = false;
    }
}

}  // namespace crisp
