#pragma once
// How much the renderer spends on a frame: low, medium or high. The player picks one in the
// settings or leaves it on auto. Auto starts a software renderer (no GPU driver: Mesa's
// llvmpipe, softpipe or swrast, or a browser's SwiftShader) on its cheapest step, low with
// the scene image at 0.35 of the screen's side, and anything else on high at full size, then
// holds the frame at 60 a second by the frame times the renderer reports: it steps the scene
// image's scale and then the level down when the frames are too slow (to low at 0.35 at the
// most) and back up when they have room (QualityGovernor). A choice applies at once: the renderer notices the new
// version and rebuilds its images in the next frame.
#include <glm/glm.hpp>
#include <optional>
#include <string>

namespace crisp {

enum class QualityLevel { Low, Medium, High };
enum class QualityChoice { Auto, Low, Medium, High };
struct QualityStep;

// What a level draws.
struct QualityProfile {
    int samples = 4;           // multisampling of the scene image, at most
    int shadowMapSize = 1024;  // texels on a side
    int shadowTaps = 4;        // filtered looks into the shadow map a pixel, 4 or 1
    float renderScale = 1.0f;  // of the scene image against the screen; the UI stays sharp
    // The post passes allowed; the camera still decides which it wants. Blur, bloom and
    // sharpening cost passes or taps of their own; grading, the colour table and the
    // vignette ride in the final pass.
    bool blur = true;
    bool bloom = true;
    bool sharpen = true;
};

class Quality {
public:
    static constexpr const char* PREFS_GRAPHICS_QUALITY = "graphics_quality";  // "auto", "low", "medium", "high"

    static QualityProfile ProfileOf(QualityLevel level);
    static const char* NameOf(QualityLevel level);
    static const char* NameOf(QualityChoice choice);
    static std::optional<QualityChoice> ChoiceFromName(const std::string& name);

    // The player's choice, stored in the preferences ("auto" when never set or unreadable).
    static QualityChoice Chosen();
    // Stores the choice; it replaces a choice made on the command line for this run.
    static void Choose(QualityChoice choice);
    // A choice for this run only (the command line), not stored; empty gives the stored one back.
    static void SetRunChoice(std::optional<QualityChoice> choice);

    // The renderer tells what it runs on once it has a context (GL_RENDERER).
    static void ReportRenderer(const std::string& name);
    static bool IsSoftwareRenderer(const std::string& name);

    // The renderer tells how long each frame took (from the last one presented to this
    // one), and when the frames start afresh: a scene load, a pause. Auto steps by them.
    static void ReportFrame(double ms);
    static void ReportRestart();
    // False: auto keeps the step it starts on, whatever the frames (a run with a fixed time
    // step, which must draw the same pictures each time).
    static void SetAdaptive(bool adaptive);
    // The frame auto holds, in milliseconds (16.7 unless set; <= 0 sets it back): a machine
    // shared with other work can be tried as if it were a slower or faster one.
    static void SetFrameTarget(double ms);

    // The level that holds now, and why, as a player would read it: "chosen in settings:
    // medium", "software renderer llvmpipe: low at 0.70 (frames 24.1 ms over 16.7: one step
    // down)".
    static QualityLevel Level();
    // The scene image's side against the screen's: the level's own on a chosen level, auto's
    // step on auto.
    static float SceneScale();
    static std::string Reason();

    // The scene image's size in pixels on a screen of `screen` pixels at `scale` of its side.
    // A screen longer than MAX_SCENE_SIDE counts as one of the same shape that long: a huge
    // window would otherwise shade tens of millions of pixels a frame (the image is filtered
    // up to the screen, and the UI is drawn at the screen's own size whatever this is).
    // `kept`, when given, tells whether the bound made it smaller.
    static constexpr int MAX_SCENE_SIDE = 2560;
    static glm::ivec2 SceneImageSize(glm::ivec2 screen, float scale, bool* kept = nullptr);
    // Changes whenever the level may have changed; the renderer compares it each frame.
    static int Version();

    // Forgets the renderer and the run's choice (tests).
    static void Reset();
};

}  // namespace crisp
