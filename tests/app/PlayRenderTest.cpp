// A few seconds of play drawn for real: the automatic tapper scores, and the score the
// player reads on screen changes with it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/Pictures.h"
#include "content/Scenes.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "support/TestWorld.h"

#ifdef CRISP_EXE  // only where the desktop program is built

namespace crisp {
namespace {

constexpr glm::ivec2 SCREEN{540, 960};

class PlayRenderTest : public test::TestWorld {
protected:
    // The start delay is two seconds: frame 100 is before the first tap, frame 240 after two.
    test::Picture Play(const std::string& name, int frames) {
        std::string png = folder.path() + name + ".png";
        std::ostringstream args;
        args << "--size 540x960 --seed 12345 --fixed-step 0.016666668 --scene breakfast --hide Tutorial --autoplay "
                "perfect --frames "
             << frames << " --userdir '" << folder.path() << name << "' --screenshot '" << png << "'";
        std::string logPath = folder.path() + name + ".log";
        int code = test::RunCrisp(args.str(), logPath);
        std::stringstream log;
        log << std::ifstream(logPath).rdbuf();
        EXPECT_EQ(code, 0) << log.str();
        return test::LoadPng(png);
    }
    test::Region ScoreLabel() {
        content::RegisterScenes(*world);
        world->OpenScene("breakfast");
        world->System<Screen>().size = glm::vec2(SCREEN);
        Object* score = world->Find("Score");
        EXPECT_NE(score, nullptr);
        if (!score)
            return {};
        Rect r = RectTransform::ScreenRectOf(*score);
        return {glm::ivec2(glm::floor(r.min)), glm::ivec2(glm::ceil(r.max))};
    }
};

TEST_F(PlayRenderTest, TheScoreOnScreenChangesAfterAScoringTap) {
    test::Picture before = Play("before", 100);
    test::Picture still = Play("still", 110);  // no tap yet: the same score
    test::Picture after = Play("after", 240);
    ASSERT_EQ(before.size, SCREEN);
    ASSERT_EQ(after.size, SCREEN);
    EXPECT_GT(after.Variance(after.Whole()), 300.0) << "a blank picture";
    test::Region score = ScoreLabel();
    ASSERT_GT(score.max.x - score.min.x, 20);
    ASSERT_GT(score.max.y - score.min.y, 20);
    EXPECT_LT(before.Difference(still, score), 1.0) << "the score region moves without a tap";
    EXPECT_GT(before.Difference(after, score), 4.0) << "the score text looks the same after scoring";
}

}  // namespace
}  // namespace crisp

#endif
