#include "platform/render/Quality.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/prefs/Prefs.h"
#include "platform/render/QualityGovernor.h"

namespace crisp {

namespace {
struct State {
    std::string renderer;
    bool software = false;
    std::optional<QualityChoice> runChoice;
    int version = 0;
    bool adaptive = true;
    double targetMs = 0;                      // 0: the governor's own
    std::optional<QualityGovernor> governor;  // auto's, once the renderer is known
};
State& Current() {
    static State state;
    return state;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

QualityLevel LevelOf(QualityChoice choice) {
    switch (choice) {
        case QualityChoice::Low:
            return QualityLevel::Low;
        case QualityChoice::Medium:
            return QualityLevel::Medium;
        default:
            return QualityLevel::High;
    }
}

QualityChoice InForce() {
    return Current().runChoice.value_or(Quality::Chosen());
}

// Where auto starts: a software renderer pays for every pixel it shades, and its speed is
// anyone's guess (the cores it may use, what else runs on them). It starts on the cheapest
// step, so that the first frames of the game are cheap ones rather than missed ones, and
// climbs from there as any step does when the frames have room.
QualityGovernor MakeGovernor(bool software, double targetMs) {
    if (software)
        return QualityGovernor(QualityLevel::Low, {QualityLevel::Low, QualityGovernor::LAST_SCALE}, targetMs);
    return QualityGovernor(QualityLevel::High, {QualityLevel::High, 1.0f}, targetMs);
}

// The software renderers, by the names their drivers give, lower case.
constexpr const char* SOFTWARE_RENDERERS[] = {"llvmpipe", "softpipe", "swrast", "swiftshader"};

// The renderer's short name for the reason line ("llvmpipe (LLVM 15, 256 bits)": llvmpipe). A
// browser's ANGLE names the renderer it runs on inside its own ("ANGLE (Mesa/X.org, llvmpipe
// (LLVM 15), OpenGL ES 3.2)": ANGLE on llvmpipe).
std::string ShortName(const std::string& renderer) {
    if (renderer.rfind("ANGLE (", 0) == 0) {
        const std::string lower = Lower(renderer);
        for (const char* soft : SOFTWARE_RENDERERS) {
            if (const std::size_t at = lower.find(soft); at != std::string::npos)
                return "ANGLE on " + renderer.substr(at, std::strlen(soft));
        }
    }
    std::string name = renderer.substr(0, renderer.find(" ("));
    return name.empty() ? renderer : name;
}
}  // namespace

QualityProfile Quality::ProfileOf(QualityLevel level) {
    QualityProfile p;
    switch (level) {
        case QualityLevel::High:
            break;
        case QualityLevel::Medium:
            p.samples = 2;
            p.sharpen = false;
            break;
        case QualityLevel::Low:
            // Tuned on a two-core software renderer at 540x960: the pixels shaded are what
            // it pays for, so the scene is drawn at three quarters and without multisampling.
            p.samples = 0;
            p.shadowMapSize = 512;
            p.shadowTaps = 1;
            p.renderScale = 0.75f;
            p.blur = false;
            p.bloom = false;
            p.sharpen = false;
            break;
    }
    return p;
}

const char* Quality::NameOf(QualityLevel level) {
    switch (level) {
        case QualityLevel::Low:
            return "low";
        case QualityLevel::Medium:
            return "medium";
        default:
            return "high";
    }
}

const char* Quality::NameOf(QualityChoice choice) {
    return choice == QualityChoice::Auto ? "auto" : NameOf(LevelOf(choice));
}

std::optional<QualityChoice> Quality::ChoiceFromName(const std::string& name) {
    for (QualityChoice c : {QualityChoice::Auto, QualityChoice::Low, QualityChoice::Medium, QualityChoice::High}) {
        if (name == NameOf(c))
            return c;
    }
    return std::nullopt;
}

QualityChoice Quality::Chosen() {
    return ChoiceFromName(Prefs::GetString(PREFS_GRAPHICS_QUALITY, "auto")).value_or(QualityChoice::Auto);
}

void Quality::Choose(QualityChoice choice) {
    Prefs::SetString(PREFS_GRAPHICS_QUALITY, NameOf(choice));
    Current().runChoice.reset();
    ReportRestart();
    ++Current().version;
}

void Quality::SetRunChoice(std::optional<QualityChoice> choice) {
    Current().runChoice = choice;
    ReportRestart();
    ++Current().version;
}

bool Quality::IsSoftwareRenderer(const std::string& name) {
    const std::string n = Lower(name);
    for (const char* soft : SOFTWARE_RENDERERS) {
        if (n.find(soft) != std::string::npos)
            return true;
    }
    return false;
}

void Quality::ReportRenderer(const std::string& name) {
    Current().renderer = name;
    Current().software = IsSoftwareRenderer(name);
    Current().governor = MakeGovernor(Current().software, Current().targetMs);
    ++Current().version;
}

void Quality::ReportFrame(double ms) {
    State& s = Current();
    if (s.governor && s.adaptive && InForce() == QualityChoice::Auto && s.governor->Frame(ms))
        ++s.version;
}

void Quality::ReportRestart() {
    if (Current().governor)
        Current().governor->Restart();
}

void Quality::SetFrameTarget(double ms) {
    State& s = Current();
    s.targetMs = ms;
    if (s.governor) {
        QualityStep step = s.governor->step();
        s.governor = QualityGovernor(s.software ? QualityLevel::Low : QualityLevel::High, step, ms);
    }
}

void Quality::SetAdaptive(bool adaptive) {
    Current().adaptive = adaptive;
    ReportRestart();
}

QualityLevel Quality::Level() {
    QualityChoice choice = InForce();
    if (choice != QualityChoice::Auto)
        return LevelOf(choice);
    const State& s = Current();
    return s.governor ? s.governor->step().level : QualityLevel::High;
}

float Quality::SceneScale() {
    const State& s = Current();
    if (InForce() != QualityChoice::Auto || !s.governor)
        return ProfileOf(Level()).renderScale;
    return s.governor->step().scale;
}

std::string Quality::Reason() {
    const State& s = Current();
    std::string level = NameOf(Level());
    if (s.runChoice && *s.runChoice != QualityChoice::Auto)
        return "chosen on the command line: " + level;
    if (!s.runChoice && Chosen() != QualityChoice::Auto)
        return "chosen in settings: " + level;
    if (s.renderer.empty() || !s.governor)
        return "renderer not known yet: " + level;
    char scale[16];
    std::snprintf(scale, sizeof scale, "%.2f", static_cast<double>(SceneScale()));
    std::string why = s.adaptive ? s.governor->Reason() : "held for a run of fixed steps";
    return (s.software ? "software renderer " : "hardware renderer ") + ShortName(s.renderer) + ": " + level + " at " +
           scale + " (" + why + ")";
}

glm::ivec2 Quality::SceneImageSize(glm::ivec2 screen, float scale, bool* kept) {
    // The bound first, then the scale: every step of auto's ladder still costs less than the
    // one before it on a huge screen.
    glm::ivec2 full = glm::max(screen, glm::ivec2(1));
    int longer = std::max(full.x, full.y);
    if (kept)
        *kept = longer > MAX_SCENE_SIDE;
    if (longer > MAX_SCENE_SIDE) {
        // The same shape, the longer side exactly at the bound.
        glm::ivec2 bounded = glm::ivec2(glm::round(glm::dvec2(full) * (static_cast<double>(MAX_SCENE_SIDE) / longer)));
        (full.x >= full.y ? bounded.x : bounded.y) = MAX_SCENE_SIDE;
        full = glm::max(bounded, glm::ivec2(1));
    }
    if (scale >= 1.0f)
        return full;
    return glm::max(glm::ivec2(glm::round(glm::vec2(full) * scale)), glm::ivec2(1));
}

int Quality::Version() {
    // The stored choice can change under us (a progress reset deletes every preference).
    static QualityChoice lastStored = QualityChoice::Auto;
    QualityChoice stored = Chosen();
    if (stored != lastStored) {
        lastStored = stored;
        ++Current().version;
    }
    return Current().version;
}

void Quality::Reset() {
    int version = Current().version;
    Current() = State{};
    Current().version = version + 1;
}

}  // namespace crisp
