#include "backend/desktop/DesktopApp.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <random>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "backend/desktop/AlAudioOutput.h"
#include "backend/desktop/DesktopInput.h"
#include "backend/desktop/DesktopWindow.h"
#include "backend/desktop/FrameStats.h"
#include "backend/desktop/Gamepads.h"
#include "backend/desktop/GlRenderer.h"
#include "backend/desktop/Screenshot.h"
#include "platform/assets/Assets.h"
#include "platform/display/Display.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/object/Object.h"
#include "platform/render/Quality.h"
#include "platform/render/Screen.h"
#include "platform/replay/Replay.h"
#include "platform/scene/World.h"
#include "platform/services/Haptics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace crisp {

namespace {

// While a replay plays, the player's own input is not the game's: only closing the window
// and the screenshot key count.
DesktopInput::Requests PumpWindowOnly() {
    DesktopInput::Requests r;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
            r.quit = true;
        else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F12)
            r.screenshot = true;
    }
    return r;
}

// With vsync a frame is on screen for a whole number of the display's refreshes: a measured
// time within a tenth of one of those is taken as exactly that, so the game moves evenly
// (and its replay holds runs of equal frames).
float SnapToRefresh(float dt) {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0 || mode.refresh_rate <= 0)
        return dt;
    const float interval = 1.0f / static_cast<float>(mode.refresh_rate);
    const float refreshes = std::round(dt / interval);
    if (refreshes >= 1.0f && std::fabs(dt - refreshes * interval) < 0.1f * interval)
        return refreshes * interval;
    return dt;
}

// A software renderer (Mesa's llvmpipe) allocates the vertex data of each draw and frees it
// after: megabytes a frame, more with every toast on the pile. By default glibc hands the top
// of its heap back to the kernel at such a free and maps large blocks afresh, so each frame
// faulted the same memory in again, a sixth of a two-core frame spent in the kernel. Keeping
// up to 64 MiB free at the heap's top, and taking blocks of up to 32 MiB from the heap, ends
// that (a two-core frame in play: 48 to 27 ms) and lowers the peak memory too.
void KeepFreedMemoryForTheNextFrame() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace

DesktopApp::DesktopApp(DesktopOptions options) : options_(std::move(options)) {}

DesktopApp::~DesktopApp() {
    Haptics::Install(nullptr);
    input_.reset();
    pads_.reset();
    window_.reset();
    SDL_Quit();
}

bool DesktopApp::Open(World& world, std::string& error, bool& noDisplay) {
    KeepFreedMemoryForTheNextFrame();
    // The game has its own pause on focus loss; keep SDL from minimising on its own.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    window_ = std::make_unique<DesktopWindow>();
    DesktopWindow::Options w;
    w.size = glm::max(options_.windowSize, DesktopOptions::MIN_WINDOW_SIZE);
    w.fullscreen = options_.fullscreen;
    w.vsync = options_.vsync;
    if (!window_->Open(w, error, noDisplay))
        return false;
    auto renderer = std::make_unique<GlRenderer>(window_->gles());
    if (!renderer->Init()) {
        error = "the renderer could not start on " + window_->glVersion();
        return false;
    }
    renderer_ = renderer.get();
    renderer_->SetDrawableSize(window_->DrawableSize());
    world.AddSystem(std::move(renderer));
    world.System<Screen>().size = glm::vec2(window_->DrawableSize());
    pads_ = std::make_unique<Gamepads>();
    Haptics::Install(pads_.get());
    input_ = std::make_unique<DesktopInput>(*window_, *pads_);
    Log::Info(Assets::Describe());  // where the skins and sounds of this run come from
    InstallDesktopAudio(world);     // the sound follows the world from its render phase on
    return true;
}

bool DesktopApp::SaveScreenshot(const std::string& path) {
    glm::ivec2 size;
    std::vector<std::uint8_t> pixels = renderer_->ReadPixels(size);
    if (Screenshot::WritePng(path, pixels, size)) {
        std::printf("crisp: screenshot %s (%dx%d)\n", path.c_str(), size.x, size.y);
        return true;
    }
    Log::Info("The screenshot could not be written to " + path);
    return false;
}

int DesktopApp::Run(World& world) {
    using Clock = FrameStats::Clock;
    FrameStats stats(options_.processStart);
    // A run of fixed or drawn steps draws the same pictures every time: auto does not follow
    // the clock.
    Quality::SetAdaptive(options_.fixedStep <= 0 && options_.frameTimes.y <= 0);
    Clock::time_point last = Clock::now();
    bool away = false;
    bool deliverPause = false;
    bool scripted = options_.frames > 0;
    std::minstd_rand uneven(1);
    bool screenshotOk = true;
    int frame = 0;
    // Each scene's first frame on screen, from the launch, and how long the change took: from
    // the start of the frame that asked for it to the new scene's first frame presented.
    struct SceneFirst {
        std::string name;
        double atMs, changeMs;
    };
    std::vector<SceneFirst> firsts;
    std::string shownScene = world.sceneName();
    Clock::time_point changeBegan{};
    bool changing = false;
    std::vector<double> pressedAtMs;  // of each press made
    int pressedFrame = -1;
    double stepMs = 0, swapMs = 0;  // in all, for the frame's split
    auto sinceLaunch = [&](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - options_.processStart).count();
    };
    while (!world.quitRequested()) {
        DesktopInput::Requests r = options_.player ? PumpWindowOnly() : input_->Pump(world);
        if (r.quit) {
            world.Quit();
            break;
        }
        if (r.toggleFullscreen)
            window_->ToggleFullscreen();
        if (r.report && options_.report)
            options_.report();
        // The settings panel's wishes, then what really holds for it to show.
        Display::Requests wish = Display::TakeRequests();
        if (wish.fullscreen && Display::Fullscreen() != window_->fullscreen())
            window_->ToggleFullscreen();
        if (wish.vsync && !scripted)
            window_->SetVsync(Display::Vsync());
        Display::Report(window_->fullscreen(), window_->vsync());
        // A scripted run (tests, benchmarks) or a replay keeps going whatever the window manager does.
        if (r.paused && !scripted && !options_.player && *r.paused != away) {
            away = *r.paused;
            world.PauseApplication(away);
            if (options_.recorder)
                options_.recorder->AppPause(away);
            deliverPause = away;
            last = Clock::now();  // the time away does not count as a frame
        }
        if (away && !deliverPause) {
            if (r.redraw) {
                renderer_->Render(world);
                window_->Swap();
            }
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }

        Clock::time_point now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (options_.fixedStep > 0) {
            dt = options_.fixedStep;
        } else if (options_.frameTimes.y > 0) {
            dt = std::uniform_real_distribution<float>(options_.frameTimes.x, options_.frameTimes.y)(uneven);
        } else if (window_->vsync()) {
            dt = SnapToRefresh(dt);
        }
        if (deliverPause)
            dt = 0.0f;  // one still frame tells the components, then time stops
        deliverPause = false;
        dt = Replay::Seconds(Replay::Micros(dt));  // what a replay holds

        glm::ivec2 drawable = window_->DrawableSize();
        if (options_.player) {
            if (options_.player->done())
                break;
            dt = options_.player->Feed(world);  // its screen, its input
        } else {
            world.System<Screen>().size = glm::vec2(drawable);
        }
        renderer_->SetDrawableSize(drawable);
        if (!options_.player && pressedAtMs.size() < options_.pressWhenShown.size() && pressedFrame < frame) {
            Object* control = world.Find(options_.pressWhenShown[pressedAtMs.size()]);
            Canvas* canvas = control ? RectTransform::CanvasOf(*control) : nullptr;
            if (canvas && canvas->isActiveAndEnabled()) {
                Input::PressAt(world, RectTransform::ScreenRectOf(*control).center());
                pressedAtMs.push_back(sinceLaunch(Clock::now()));
                pressedFrame = frame;
            }
        }
        if (options_.recorder) {
            options_.recorder->Screen(drawable);
            options_.recorder->Frame(Replay::Micros(dt));
        }
        Clock::time_point stepBegan = Clock::now();
        world.Step(dt);
        Clock::time_point stepEnded = Clock::now();
        stepMs += std::chrono::duration<double, std::milli>(stepEnded - stepBegan).count();
        ++frame;
        bool changedNow = world.sceneName() != shownScene;
        if (changedNow) {
            shownScene = world.sceneName();
            changeBegan = stepBegan;
        }

        if (r.screenshot)
            SaveScreenshot(Screenshot::NewPathInDataFolder());
        bool lastFrame = scripted && frame >= options_.frames;
        if (lastFrame && !options_.screenshotPath.empty())
            screenshotOk = SaveScreenshot(options_.screenshotPath);
        Clock::time_point swapBegan = Clock::now();
        window_->Swap();
        swapMs += std::chrono::duration<double, std::milli>(Clock::now() - swapBegan).count();
        if (frame == 1)
            glFinish();  // the first frame counts once it is really there
        stats.FramePresented();
        if (changing) {
            Clock::time_point shown = Clock::now();
            firsts.push_back({shownScene, sinceLaunch(shown),
                              std::chrono::duration<double, std::milli>(shown - changeBegan).count()});
        }
        changing = changedNow;  // the new scene draws in the next frame
        if (lastFrame)
            break;
        // Without vsync the target frame rate keeps a fast machine from spinning for nothing.
        if (!window_->vsync() && !scripted && Display::TargetFrameRate() > 0) {
            auto frameEnd = last + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(1.0 / Display::TargetFrameRate()));
            while (Clock::now() < frameEnd) SDL_Delay(1);
        }
    }
    if (!world.quitRequested())
        world.Quit();
    if (options_.stats) {
        std::printf("crisp: %s on %s, %dx multisampling, vsync %s\n", window_->glVersion().c_str(),
                    window_->driver().c_str(), renderer_->samples(), window_->vsync() ? "on" : "off");
        glm::ivec2 scene = renderer_->sceneSize();
        std::printf("quality level=%s scene=%dx%d reason='%s' scale=%.2f\n", Quality::NameOf(renderer_->quality()),
                    scene.x, scene.y, Quality::Reason().c_str(), static_cast<double>(renderer_->sceneScale()));
        std::printf("%s\n", stats.Line().c_str());
        if (const GlRenderer::FrameSplit* split = renderer_->split(); split && split->frames > 0 && frame > 0) {
            // Means a frame: the game's own work is the world's step less the renderer's part.
            double n = frame, drawn = split->frames;
            std::printf(
                "split frames=%d game_ms=%.3f render_cpu_ms=%.3f scene_ms=%.3f final_ms=%.3f ui_ms=%.3f "
                "swap_ms=%.3f\n",
                frame, (stepMs - split->renderMs) / n,
                (split->renderMs - split->sceneMs - split->finalMs - split->uiMs) / drawn, split->sceneMs / drawn,
                split->finalMs / drawn, split->uiMs / drawn, swapMs / n);
        }
        for (std::size_t i = 0; i < pressedAtMs.size(); ++i)
            std::printf("press name=%s at_ms=%.1f\n", options_.pressWhenShown[i].c_str(), pressedAtMs[i]);
        for (const SceneFirst& f : firsts) {
            std::printf("scene name='%s' first_frame_ms=%.1f change_ms=%.1f\n", f.name.c_str(), f.atMs, f.changeMs);
        }
    }
    return screenshotOk ? 0 : 1;
}

}  // namespace crisp
