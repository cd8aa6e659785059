#include "Options.h"

#include <charconv>

#include "content/Autoplay.h"
#include "content/Scenes.h"
#include "platform/render/Quality.h"
#include "platform/scene/World.h"

namespace crisp::app {

namespace {

constexpr const char* CONTROLS =
    "Tap, click, Space or Enter (pad: A) to pop the toast; Escape (pad: Start) pauses;\n"
    "in the menu swipe, or press the arrow keys (pad: shoulder buttons), to move between panels;\n"
    "drag along the bottom of the screen to look around the kitchen; F3 shows the frame rate;\n"
    "F11 or Alt+Enter switches fullscreen; F12 saves a screenshot in the data folder;\n"
    "F9 writes a bug report (the last game's replay, the log, the preferences) in it.\n"
    "Every game is recorded: the last five and every record are kept in the data folder's replays/.\n";

// "MIN,MAX" seconds, 0 < MIN <= MAX <= 1/3.
bool FrameTimes(const std::string& text, glm::vec2& out) {
    auto number = [](std::string_view t, float& v) {
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        return !t.empty() && ec == std::errc() && ptr == t.data() + t.size();
    };
    auto comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    std::string_view all(text);
    return number(all.substr(0, comma), out.x) && number(all.substr(comma + 1), out.y) && out.x > 0.0f &&
           out.x <= out.y && out.y <= 1.0f / 3.0f;
}

bool Size(const std::string& text, glm::ivec2& out) {
    auto whole = [](std::string_view t, int& n) {
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
        return !t.empty() && ec == std::errc() && ptr == t.data() + t.size() && n > 0;
    };
    auto x = text.find('x');
    if (x == std::string::npos)
        return false;
    std::string_view all(text);
    return whole(all.substr(0, x), out.x) && whole(all.substr(x + 1), out.y);
}

// The scenes the game registers, to name them when one asked for is not among them.
std::string SceneProblem(std::string& name) {
    World probe;  // knows the scenes without opening one
    content::RegisterScenes(probe);
    if (probe.HasScene(name))
        return "";
    std::string problem = "there is no scene named " + cli::Quoted(name) + "; the scenes are:";
    for (const std::string& scene : probe.SceneNames()) problem += " " + cli::Quoted(scene);
    return problem;
}

}  // namespace

void Declare(cli::CommandLine& cli, Options& o) {
    CLI::App& app = cli.app();
    cli.SetFooter(CONTROLS);
    // Fullscreen or windowed: the later of the two counts.
    app.add_flag_callback(
           "--fullscreen", [&o] { o.desktop.fullscreen = true; },
           "open fullscreen (default: as the player last left it)")
        ->trigger_on_parse();
    app.add_flag_callback(
           "--windowed", [&o] { o.desktop.fullscreen = false; }, "open in a window")
        ->trigger_on_parse();
    app.add_option_function<std::string>(
           "--size",
           [&o](const std::string& text) {
               if (!Size(text, o.desktop.windowSize))
                   cli::Refuse("--size", text, "a width and a height in points, such as 540x960");
               glm::ivec2 least = DesktopOptions::MIN_WINDOW_SIZE;
               glm::ivec2 taken = glm::max(o.desktop.windowSize, least);
               if (taken != o.desktop.windowSize) {
                   auto wxh = [](glm::ivec2 s) { return std::to_string(s.x) + "x" + std::to_string(s.y); };
                   o.notes.push_back("--size " + text + " is below the smallest window, " + wxh(least) + ": using " +
                                     (taken == least ? std::string("that") : wxh(taken)));
                   o.desktop.windowSize = taken;
               }
           },
           "the window's size in points (default 540x960)")
        ->type_name("WxH");
    app.add_option("--userdir", o.userDir, "keep the save file, preferences and log (crisp.log) in DIR")
        ->type_name("DIR")
        ->check(cli::NotEmpty());
    cli::AddWhole(app, "--seed", o.seed, "seed of the random source (default 0: from the clock)");
    app.add_option("--scene", o.scene,
                   "the scene to open (default \"Intro\"; also \"Main Menu\", \"Skin Shop\", \"breakfast\")")
        ->type_name("NAME")
        ->check(CLI::Validator(SceneProblem, "", "scene"));
    app.add_option("--screenshot", o.desktop.screenshotPath,
                   "write a PNG of the screen to FILE after the last frame (alone: after 60 frames),\n"
                   "then exit")
        ->type_name("FILE")
        ->check(cli::NotEmpty());
    cli::AddWhole(app, "--frames", o.desktop.frames, "run N frames, then exit", 1);
    cli::AddDecimal(app, "--fixed-step", o.desktop.fixedStep,
                    "advance every frame SECONDS instead of the time that passed");
    app.add_flag("--stats", o.desktop.stats,
                 "print frame-time figures at the end, each scene's first frame and the graphics\n"
                 "quality with its reason");
    app.add_flag_callback(
        "--no-vsync", [&o] { o.desktop.vsync = false; }, "draw without waiting for the display");
    app.add_option("--hide", o.hidden, "make the scene's active object OBJECT inactive at once (tests, screenshots)")
        ->type_name("OBJECT")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
    std::vector<std::string> tappers{"trophies", "perfect", "normal", "burned", content::Showcase::NAME};
    app.add_option("--autoplay", o.autoplay,
                   "the automatic tapper plays; showcase plays a perfect streak, takes the mini-game\n"
                   "targets and ends the game with a burn")
        ->type_name("trophies|perfect|normal|burned|showcase")
        ->check(cli::OneOf(tappers));
    app.add_option("--leaderboard", o.leaderboard,
                   "play on the crisp-leaderboard server at URL (http[s]://HOST:PORT), not the embedded one;\n"
                   "an https server's certificate is checked against the system's CAs and the file\n"
                   "of CAs that CRISP_LEADERBOARD_CA names")
        ->type_name("URL")
        ->check(CLI::Validator(
            [](std::string& url) -> std::string {
                return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0
                           ? ""
                           : cli::Quoted(url) + " is not an address http[s]://HOST:PORT";
            },
            "", "address"));
    app.add_option("--press-when-shown", o.desktop.pressWhenShown,
                   "press CONTROL once it shows (benchmarks); give it again to press several in turn")
        ->type_name("CONTROL")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
    app.add_option("--record", o.recordPath,
                   "write this run's replay to FILE too (every game is kept in the data folder's replays/)")
        ->type_name("FILE")
        ->check(cli::NotEmpty());
    app.add_option("--replay", o.replayPath,
                   "play the replay FILE in the window (on a fresh user folder: the player's own is\n"
                   "left alone); a replay of another version of the game is refused")
        ->type_name("FILE")
        ->check(cli::NotEmpty());
    app.add_flag("--report", o.report,
                 "write a bug report (the last game's replay, the log, the preferences and the version)\n"
                 "into the data folder, say where, and exit");
    // For the tests: the same events as crisp-sim --trace, and an uneven frame rate.
    app.add_flag("--trace", o.trace, "print every event of the Game as crisp-sim --trace does")->group("");
    app.add_option_function<std::string>(
           "--frame-times",
           [&o](const std::string& text) {
               if (!FrameTimes(text, o.desktop.frameTimes))
                   cli::Refuse("--frame-times", text, "MIN,MAX seconds, above 0 and at most 1/3");
           },
           "each frame advances a time drawn evenly between MIN and MAX seconds")
        ->type_name("MIN,MAX")
        ->group("");
    app.add_option("--quality", o.quality,
                   "the graphics quality of this run; auto, as in the settings, takes low on a software\n"
                   "renderer such as llvmpipe and high otherwise")
        ->type_name("low|medium|high|auto")
        ->check(CLI::Validator(
            [](std::string& name) -> std::string {
                return Quality::ChoiceFromName(name) ? "" : cli::Quoted(name) + " is not low, medium, high or auto";
            },
            "", "quality"));
}

void Complete(Options& o) {
    if (!o.desktop.screenshotPath.empty() && o.desktop.frames == 0)
        o.desktop.frames = 60;
}

}  // namespace crisp::app
