// The game as the player sees it: crisp draws the breakfast scene on Mesa's software GL,
// and its screenshots are checked against where the scene puts things.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "app/Pictures.h"
#include "content/Scenes.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "support/TestWorld.h"

#ifdef CRISP_EXE  // only where the desktop program is built

namespace crisp {
namespace {

constexpr glm::ivec2 SCREEN{540, 960};
constexpr int FRAMES = 30;
constexpr const char* STEADY = "--size 540x960 --seed 12345 --fixed-step 0.016666668";
// The gameplay scene as a returning player sees it: the tutorial's card put away.
constexpr const char* IN_PLAY = "--scene breakfast --hide Tutorial";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RenderTest : public test::TestWorld {
protected:
    // Builds the same scene headless and steps it as crisp does with STEADY.
    void Replay(int frames) {
        content::RegisterScenes(*world);
        world->OpenScene("breakfast");
        Frames(frames, 1.0f / 60.0f);
    }
    // Where an object of the replayed scene is on the screen: a UI object's box, or the
    // projected bounds of every mesh of a scene object and its children.
    test::Region OnScreen(const std::string& name) {
        Object* object = world->Find(name);
        EXPECT_NE(object, nullptr) << name;
        if (!object)
            return {};
        if (RectTransform::CanvasOf(*object)) {
            world->System<Screen>().size = glm::vec2(SCREEN);
            Rect r = RectTransform::ScreenRectOf(*object);
            return {glm::ivec2(glm::floor(r.min)), glm::ivec2(glm::ceil(r.max))};
        }
        Camera* camera = Camera::Main(*world);
        EXPECT_NE(camera, nullptr);
        glm::vec2 lo(1e9f), hi(-1e9f);
        std::function<void(Object&)> visit = [&](Object& o) {
            if (auto* r = o.GetComponent<MeshRenderer>(); r && r->mesh) {
                glm::vec3 a = r->mesh->boundsMin(), b = r->mesh->boundsMax();
                for (int k = 0; k < 8; ++k) {
                    glm::vec3 corner(k & 1 ? b.x : a.x, k & 2 ? b.y : a.y, k & 4 ? b.z : a.z);
                    glm::vec3 p = camera->WorldToScreenPoint(glm::vec3(o.localToWorld() * glm::vec4(corner, 1)),
                                                             glm::vec2(SCREEN));
                    lo = glm::min(lo, glm::vec2(p));
                    hi = glm::max(hi, glm::vec2(p));
                }
            }
            for (Object* child : o.children()) visit(*child);
        };
        visit(*object);
        return {glm::ivec2(glm::floor(lo)), glm::ivec2(glm::ceil(hi))};
    }
    test::Picture Shoot(const std::string& name, const std::string& extra = "", const std::string& env = "",
                        int frames = FRAMES, const std::string& scene = IN_PLAY) {
        std::string png = folder.path() + name + ".png";
        std::string args = std::string(STEADY) + " " + scene + " --frames " + std::to_string(frames) + " --userdir '" +
                           folder.path() + name + "' --screenshot '" + png + "' " + extra;
        int code = test::RunCrisp(args, folder.path() + name + ".log", env);
        EXPECT_EQ(code, 0) << ReadAll(folder.path() + name + ".log");
        return test::LoadPng(png);
    }
};

TEST_F(RenderTest, TheKitchenIsDrawnWithTheToasterWhereTheSceneStandsIt) {
    test::Picture shot = Shoot("kitchen");
    ASSERT_EQ(shot.size, SCREEN);
    EXPECT_GT(shot.Variance(shot.Whole()), 300.0) << "a blank picture";

    Replay(FRAMES);
    test::Region toaster = OnScreen("Toaster");
    ASSERT_GT(toaster.max.x - toaster.min.x, 40);
    ASSERT_GT(toaster.max.y - toaster.min.y, 40);
    ASSERT_GE(toaster.min.x, 0);
    ASSERT_LE(toaster.max.y, SCREEN.y);

    // The same frame with the toaster taken away: its place changes, the wall above it does not.
    test::Picture without = Shoot("no-toaster", "--hide Toaster");
    ASSERT_EQ(without.size, SCREEN);
    EXPECT_GT(shot.Difference(without, toaster), 12.0);
    test::Region wall{{toaster.min.x, toaster.min.y - 60}, {toaster.max.x, toaster.min.y - 20}};
    EXPECT_LT(shot.Difference(without, wall), 1.0);
}

TEST_F(RenderTest, GlesDrawsTheSamePictureAsDesktopGl) {
    test::Picture gl = Shoot("gl");
    test::Picture gles = Shoot("gles", "", "CRISP_GLES=1");
    ASSERT_EQ(gles.size, SCREEN);
    EXPECT_LT(gl.Difference(gles, gl.Whole()), 0.5);
}

TEST_F(RenderTest, EachQualityLevelDrawsItsSamplesAndSizeAndLowStillShowsTheScene) {
    struct Level {
        const char* name;
        const char* line;  // of the stats print
    };
    const Level levels[] = {{"high", "quality level=high scene=540x960"},
                            {"medium", "quality level=medium scene=540x960"},
                            {"low", "quality level=low scene=405x720"}};
    std::map<std::string, test::Picture> shots;
    for (const Level& l : levels) {
        SCOPED_TRACE(l.name);
        std::string name = std::string("quality-") + l.name;
        shots[l.name] = Shoot(name, std::string("--stats --quality ") + l.name);
        ASSERT_EQ(shots[l.name].size, SCREEN);
        std::string printed = ReadAll(folder.path() + name + ".log");
        EXPECT_NE(printed.find(l.line), std::string::npos) << printed;
        EXPECT_NE(printed.find("reason='chosen on the command line: " + std::string(l.name) + "'"), std::string::npos);
    }
    EXPECT_NE(ReadAll(folder.path() + "quality-high.log").find(", 4x multisampling"), std::string::npos);
    EXPECT_NE(ReadAll(folder.path() + "quality-medium.log").find(", 2x multisampling"), std::string::npos);
    EXPECT_NE(ReadAll(folder.path() + "quality-low.log").find(", 0x multisampling"), std::string::npos);

    // Low is the same picture, only softer: the toaster stands where it did in the same
    // colours, and the screen's UI is as sharp as ever.
    const test::Picture &high = shots["high"], &low = shots["low"];
    Replay(FRAMES);
    test::Region toaster = OnScreen("Toaster");
    EXPECT_GT(low.Variance(low.Whole()), 300.0) << "a blank picture";
    EXPECT_LT(glm::distance(low.Mean(toaster), high.Mean(toaster)), 6.0f);
    EXPECT_LT(low.Difference(high, low.Whole()), 6.0);
    EXPECT_GT(low.Difference(high, low.Whole()), 0.0);  // it is really another picture
    test::Region pause = OnScreen("PauseButton");       // a cream disc: its inner square is UI alone
    glm::ivec2 inset = (pause.max - pause.min) / 4;
    EXPECT_LT(low.Difference(high, {pause.min + inset, pause.max - inset}), 1.0);
}

TEST_F(RenderTest, AQualityChosenInThePauseMenusSettingsAppliesInTheSameRun) {
    struct Case {
        const char* start;  // the run's own level
        const char* pill;
        const char* started;
        const char* ended;
    };
    const Case cases[] = {
        {"--quality low", "QualityHigh", "Graphics quality low (chosen on the command line: low), 0x",
         "quality level=high scene=540x960 reason='chosen in settings: high'"},
        {"--quality high", "QualityLow", "Graphics quality high (chosen on the command line: high), 4x",
         "quality level=low scene=405x720 reason='chosen in settings: low'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pill);
        std::string name = std::string("switch-") + c.pill;
        std::string presses = std::string("--press-when-shown PauseButton --press-when-shown SettingsButton ") +
                              "--press-when-shown " + c.pill +
                              " --press-when-shown SettingsDoneButton --press-when-shown ResumeButton";
        test::Picture shot = Shoot(name, std::string(c.start) + " --stats " + presses, "", 200);
        ASSERT_EQ(shot.size, SCREEN);
        EXPECT_GT(shot.Variance(shot.Whole()), 300.0) << "a blank picture";
        std::string printed = ReadAll(folder.path() + name + ".log");
        EXPECT_NE(printed.find(c.started), std::string::npos) << printed;
        EXPECT_NE(printed.find(c.ended), std::string::npos) << printed;
        EXPECT_NE(printed.find("press name=ResumeButton"), std::string::npos) << printed;
    }
}

TEST_F(RenderTest, InPlayTheShadowsRedrawnWhereThingsMovedMatchAWholeNewShadowMap) {
    // Toast pops, flies and lands while the tapper plays; the frames are ones where a
    // shadow drawn from stale parts of the map has been seen to differ.
    for (int frames : {230, 330}) {
        SCOPED_TRACE(frames);
        std::string name = "play-" + std::to_string(frames);
        test::Picture partial = Shoot(name, "--autoplay perfect", "", frames);
        test::Picture whole = Shoot(name + "-whole", "--autoplay perfect", "CRISP_WHOLE_SHADOWS=1", frames);
        ASSERT_EQ(partial.size, SCREEN);
        EXPECT_EQ(partial.Difference(whole, partial.Whole()), 0.0);
    }
}

TEST_F(RenderTest, EveryScenesOpeningIsDrawnAndNoneIsBlank) {
    struct Shot {
        const char* scene;
        int frames;
    };
    // The intro is brief: its first frames, then the menu once its camera has arrived, the
    // shop, and the gameplay scene's intro shot with the new player's tutorial card.
    const Shot shots[] = {{"Intro", 1}, {"Main Menu", 60}, {"Skin Shop", 20}, {"breakfast", 20}};
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.scene);
        std::string name = std::string("scene-") + shot.scene;
        std::replace(name.begin(), name.end(), ' ', '-');
        test::Picture picture = Shoot(name, "", "", shot.frames, std::string("--scene '") + shot.scene + "'");
        ASSERT_EQ(picture.size, SCREEN);
        EXPECT_GT(picture.Variance(picture.Whole()), 300.0) << "a blank picture";
        // Not one colour over most of the screen either: the top and bottom halves differ.
        test::Region top{{0, 0}, {SCREEN.x, SCREEN.y / 2}}, bottom{{0, SCREEN.y / 2}, SCREEN};
        EXPECT_GT(picture.Variance(top) + picture.Variance(bottom), 200.0);
    }
}

TEST_F(RenderTest, TheCommandLineAnswersAsDocumented) {
    struct Case {
        const char* arguments;
        bool withoutDisplay;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"--bogus", false, 2, "unknown option '--bogus'"},
        {"--size 12", false, 2, "bad value for --size: '12'"},
        {"--size 1x1 --frames 1", false, 0, "--size 1x1 is below the smallest window, 120x200: using that"},
        {"--size 60x900 --frames 1", false, 0, "--size 60x900 is below the smallest window, 120x200: using 120x900"},
        // A huge window counts as one of the bound's size (low: 0.75 of 1920x2560).
        {"--size 3000x4000 --quality low --frames 2 --stats", false, 0, "scene=1440x1920"},
        {"--frames", false, 2, "--frames needs a value"},
        {"--seed x", false, 2, "bad value for --seed"},
        {"--scene Nowhere --frames 1", false, 2, "no scene named 'Nowhere'; the scenes are: 'Intro' 'Main Menu'"},
        {"--help", false, 0, "usage: crisp"},
        {"--version", false, 0, "crisp "},
        {"--frames 1", true, 1, "crisp-sim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string log = folder.path() + "cli.log";
        std::string args = "--userdir '" + folder.path() + "cli' " + c.arguments;
        EXPECT_EQ(test::RunCrisp(args, log, "", c.withoutDisplay), c.code);
        EXPECT_NE(ReadAll(log).find(c.says), std::string::npos) << ReadAll(log);
    }
}

}  // namespace
}  // namespace crisp

#endif  // CRISP_EXE
