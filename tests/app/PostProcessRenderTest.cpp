// The post chain drawn for real: each pass changes the kitchen's picture the way it should,
// and a chain with nothing in it, or a camera whose effect the player turned off, leaves the
// plain picture to the bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/Pictures.h"
#include "support/TestWorld.h"

#ifdef CRISP_EXE  // only where the desktop program is built

namespace crisp {
namespace {

constexpr glm::ivec2 SCREEN{270, 480};  // small: the software driver runs every pass for every pixel
constexpr const char* STEADY =
    "--size 270x480 --seed 12345 --fixed-step 0.016666668 --scene breakfast --hide Tutorial "
    "--hide HUD --hide Transition --quality high";  // the scene alone, without the overlays, at full size

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// How much neighbouring pixels differ: edges and texture, not brightness.
double LocalContrast(const test::Picture& p) {
    double sum = 0;
    long count = 0;
    for (int y = 0; y < p.size.y; ++y) {
        for (int x = 1; x < p.size.x; ++x) {
            const std::uint8_t* a = &p.rgba[(static_cast<std::size_t>(y) * p.size.x + x - 1) * 4];
            const std::uint8_t* b = a + 4;
            sum += std::abs((a[0] + a[1] + a[2]) - (b[0] + b[1] + b[2])) / 3.0;
            ++count;
        }
    }
    return sum / static_cast<double>(count);
}

double Grey(const glm::vec3& c) {
    return (c.r + c.g + c.b) / 3.0;
}

class PostProcessRenderTest : public test::TestWorld {
protected:
    // `post` forces the chain's passes ("" leaves the camera's own); `prefs` is written as
    // the player's preference file between a first run (which makes the save: a run without
    // one starts its preferences afresh) and the one shot.
    test::Picture Shoot(const std::string& name, const std::string& post, const std::string& prefs = "") {
        std::string user = folder.path() + name;
        if (!prefs.empty()) {
            int code = test::RunCrisp(std::string(STEADY) + " --frames 1 --userdir '" + user + "'",
                                      folder.path() + name + "-first.log");
            EXPECT_EQ(code, 0);
            std::ofstream(user + "/prefs.json") << prefs;
        }
        std::string png = folder.path() + name + ".png";
        std::string args = std::string(STEADY) + " --frames 30 --userdir '" + user + "' --screenshot '" + png + "'";
        std::string env = post.empty() ? "" : "CRISP_POST='" + post + "'";
        int code = test::RunCrisp(args, folder.path() + name + ".log", env);
        EXPECT_EQ(code, 0) << ReadAll(folder.path() + name + ".log");
        test::Picture p = test::LoadPng(png);
        EXPECT_EQ(p.size, SCREEN) << name;
        return p;
    }
    void SetUp() override {
        test::TestWorld::SetUp();
        plain = Shoot("plain", "");
        ASSERT_FALSE(plain.empty());
    }
    test::Picture plain;
};

TEST_F(PostProcessRenderTest, NothingSwitchedOnIsThePlainPicture) {
    // At rest (multiplier 1) the scene's effects are all off, which is the picture of a
    // camera whose effect the player's setting took away.
    test::Picture off = Shoot("post-off", "", R"({"post_fx": {"int": 1}})");
    EXPECT_EQ(plain.Difference(off, plain.Whole()), 0.0);
    // The chain run with nothing in it differs only by the rounding of its resolved image,
    // and passes at a value of nothing are not run.
    test::Picture empty = Shoot("empty-chain", "none");
    test::Picture zero = Shoot("zero", "blur=0,vignette=0,saturation=0,lut=identity,lutamount=0,bloom=0");
    EXPECT_LT(plain.Difference(empty, plain.Whole()), 0.01);
    EXPECT_EQ(empty.Difference(zero, plain.Whole()), 0.0);
}

TEST_F(PostProcessRenderTest, BlurLowersLocalContrastAndSharpeningRaisesIt) {
    double before = LocalContrast(plain);
    test::Picture blurred = Shoot("blur", "blur=0.01");
    test::Picture sharp = Shoot("sharpen", "sharpen");
    EXPECT_LT(LocalContrast(blurred), before * 0.75);
    EXPECT_GT(LocalContrast(sharp), before * 1.1);
    // Neither moves the picture's overall light much. The blur mixes light before the tone
    // curve, whose bend lifts mixed edges a little on screen.
    EXPECT_NEAR(Grey(blurred.Mean(blurred.Whole())), Grey(plain.Mean(plain.Whole())), 3.0);
    EXPECT_NEAR(Grey(sharp.Mean(sharp.Whole())), Grey(plain.Mean(plain.Whole())), 3.0);
}

TEST_F(PostProcessRenderTest, BloomBrightensAroundBrightPartsMostAndNeverDarkens) {
    // Light above 1 glows (about 230 of 255 on screen after the tone curve).
    test::Picture glow = Shoot("bloom", "bloom=0.5,threshold=1");
    // Each block's gain against how bright its surroundings were. The gain is measured as a
    // share of the way left to white: the tone curve's shoulder squeezes what is added to
    // light that is already bright.
    std::vector<std::pair<double, double>> blocks;  // surroundings, share gained
    for (int y = 0; y + 20 <= SCREEN.y; y += 20) {
        for (int x = 0; x + 20 <= SCREEN.x; x += 20) {
            test::Region block{{x, y}, {x + 20, y + 20}};
            double before = Grey(plain.Mean(block));
            double gain = Grey(glow.Mean(block)) - before;
            EXPECT_GT(gain, -0.5) << x << "," << y;  // glow only adds
            blocks.emplace_back(Grey(plain.Mean({block.min - 20, block.max + 20})),
                                gain / std::max(255.0 - before, 4.0));
        }
    }
    std::sort(blocks.begin(), blocks.end());
    std::size_t quarter = blocks.size() / 4;
    double dimGain = 0, brightGain = 0;
    for (std::size_t i = 0; i < quarter; ++i) {
        dimGain += blocks[i].second / static_cast<double>(quarter);
        brightGain += blocks[blocks.size() - 1 - i].second / static_cast<double>(quarter);
    }
    EXPECT_GT(brightGain, 0.04);
    EXPECT_GT(brightGain, 2.0 * dimGain);
}

TEST_F(PostProcessRenderTest, VignetteDarkensTheCornersMoreThanTheCentre) {
    test::Picture v = Shoot("vignette", "vignette=0.2");
    test::Region centre{SCREEN / 2 - 20, SCREEN / 2 + 20};
    test::Region corners[] = {{{0, 0}, {30, 30}},
                              {{SCREEN.x - 30, 0}, {SCREEN.x, 30}},
                              {{0, SCREEN.y - 30}, {30, SCREEN.y}},
                              {{SCREEN.x - 30, SCREEN.y - 30}, SCREEN}};
    EXPECT_NEAR(Grey(v.Mean(centre)), Grey(plain.Mean(centre)), 1.0);
    for (const test::Region& c : corners) EXPECT_LT(Grey(v.Mean(c)), Grey(plain.Mean(c)) * 0.8);
}

TEST_F(PostProcessRenderTest, ALookUpTableMapsKnownColoursAndSaturationOfMinusOneIsGrey) {
    // A table that swaps red and blue: every region comes out with its channels swapped.
    test::Picture swapped = Shoot("lut", "lut=swap");
    test::Picture grey = Shoot("grey", "saturation=-1");
    test::Picture half = Shoot("lut-half", "lut=swap,lutamount=0.5");
    for (int y = 0; y + 60 <= SCREEN.y; y += 60) {
        test::Region r{{60, y}, {210, y + 60}};
        glm::vec3 a = plain.Mean(r), b = swapped.Mean(r), g = grey.Mean(r), h = half.Mean(r);
        EXPECT_NEAR(b.r, a.b, 3.0) << y;
        EXPECT_NEAR(b.g, a.g, 3.0) << y;
        EXPECT_NEAR(b.b, a.r, 3.0) << y;
        EXPECT_NEAR(h.r, (a.r + a.b) / 2, 3.0) << y;
        EXPECT_NEAR(g.r, g.g, 1.0) << y;
        EXPECT_NEAR(g.g, g.b, 1.0) << y;
    }
}

}  // namespace
}  // namespace crisp

#endif  // CRISP_EXE
