#include "Options.h"

#include <charconv>

#include "content/Autoplay.h"
#include "platform/render/Quality.h"

namespace crisp::app {

namespace {
template <class T>
bool Number(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool Size(const std::string& text, glm::ivec2& out) {
    auto x = text.find('x');
    if (x == std::string::npos)
        return false;
    return Number(text.substr(0, x), out.x) && Number(text.substr(x + 1), out.y) && out.x > 0 && out.y > 0;
}
}  // namespace

bool Parse(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i], value;
        bool inlineValue = false;
        if (auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            inlineValue = true;
        }
        auto take = [&]() {
            if (inlineValue)
                return true;
            if (i + 1 >= args.size()) {
                error = flag + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        auto bad = [&]() {
            error = "bad value for ";
            error.append(flag).append(": '").append(value).append("'");
            return false;
        };
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--version") {
            o.version = true;
        } else if (flag == "--fullscreen") {
            o.desktop.fullscreen = true;
        } else if (flag == "--windowed") {
            o.desktop.fullscreen = false;
        } else if (flag == "--stats") {
            o.desktop.stats = true;
        } else if (flag == "--no-vsync") {
            o.desktop.vsync = false;
        } else if (flag == "--size") {
            if (!take())
                return false;
            if (!Size(value, o.desktop.windowSize))
                return bad();
        } else if (flag == "--userdir") {
            if (!take())
                return false;
            if (value.empty())
                return bad();
            o.userDir = value;
        } else if (flag == "--seed") {
            if (!take())
                return false;
            if (!Number(value, o.seed))
                return bad();
        } else if (flag == "--leaderboard") {
            if (!take())
                return false;
            if (value.rfind("http://", 0) != 0)
                return bad();
            o.leaderboard = value;
        } else if (flag == "--quality") {
            if (!take())
                return false;
            if (!Quality::ChoiceFromName(value))
                return bad();
            o.quality = value;
        } else if (flag == "--scene") {
            if (!take())
                return false;
            o.scene = value;
        } else if (flag == "--autoplay") {
            if (!take())
                return false;
            if (!content::TestCaseFromName(value) && value != content::Showcase::NAME)
                return bad();
            o.autoplay = value;
        } else if (flag == "--press-when-shown") {
            if (!take())
                return false;
            o.desktop.pressWhenShown.push_back(value);
        } else if (flag == "--hide") {
            if (!take())
                return false;
            o.hidden.push_back(value);
        } else if (flag == "--screenshot") {
            if (!take())
                return false;
            if (value.empty())
                return bad();
            o.desktop.screenshotPath = value;
        } else if (flag == "--frames") {
            if (!take())
                return false;
            if (!Number(value, o.desktop.frames) || o.desktop.frames <= 0)
                return bad();
        } else if (flag == "--fixed-step") {
            if (!take())
                return false;
            if (!Number(value, o.desktop.fixedStep) || o.desktop.fixedStep <= 0)
                return bad();
        } else {
            error = "unknown option '" + args[i] + "'";
            return false;
        }
    }
    // A screenshot alone still needs a frame to be taken after.
    if (!o.desktop.screenshotPath.empty() && o.desktop.frames == 0)
        o.desktop.frames = 60;
    return true;
}

}  // namespace crisp::app
