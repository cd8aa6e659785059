// A new player's way to a new skin, headless through crisp-sim: a game earns trophies, the
// shop sells and dresses the toast, the next game throws it, and the menu's wheel pays out
// and locks; the save file, read by crisp-save, holds the balance and the spin's time.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "crisp-sim/Session.h"
#include "platform/clock/Clock.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

std::string Sim(const std::vector<std::string>& args, const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    EXPECT_EQ(sim::Main(args, in, out, err), 0) << err.str();
    return out.str();
}

std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

std::string Show(const std::string& file) {
    const std::string tool = std::string(CRISP_BINARY_DIR) + "/app/crisp-save/crisp-save";
    std::string text;
    if (FILE* p = popen((tool + " show '" + file + "'").c_str(), "r")) {
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) text.append(buffer, n);
        pclose(p);
    }
    return text;
}

TEST(SkinJourneyTest, EarnBuyWearThrowSpinAndClaim) {
    test::TempFolder user;
    const std::vector<std::string> run = {"--userdir", user.path(), "--seed", "7"};
    auto in = [&](const char* scene) {
        std::vector<std::string> args = run;
        args.insert(args.end(), {"--scene", scene});
        return args;
    };

    // One game of twelve perfect taps and a good one, once the tutorial card is put away.
    std::string game = "press TutorialButton\nseconds 3\n";
    for (int i = 0; i < 12; ++i) game += "tap-when perfect\nseconds 0.5\n";
    game += "tap-when good\nseconds 2\nstate progress\n";
    EXPECT_EQ(Lines(Sim(in("breakfast"), game), "progress"),
              std::vector<std::string>{
                  "progress trophies=28 equipped=5129324 owned=5129324 thrown=none wheel=none lastTimeGyrello=0"});

    // The shop: the next skin is Wholemeal at 25; bought, worn, then straight into a game.
    const std::string shop = Sim(in("Skin Shop"), R"(frames 2
press RightArrow
press BuyButton
state progress
press EquipButton
press BackButton
seconds 3
press PlayButton
seconds 4
state scene
press TutorialButton
tap-when perfect
seconds 0.2
state progress
)");
    EXPECT_EQ(Lines(shop, "progress"),
              (std::vector<std::string>{
                  "progress trophies=3 equipped=5129324 owned=5129324,1921141 thrown=none wheel=none lastTimeGyrello=0",
                  "progress trophies=3 equipped=1921141 owned=5129324,1921141 thrown=Wholemeal Thrown Toast:2 "
                  "wheel=none lastTimeGyrello=0"}));
    EXPECT_EQ(Lines(shop, "scene name=breakfast").size(), 1u);

    // The wheel, paid for with an advert that the player skips.
    const DateTime spunAt = DateTime::FromCivil(2026, 12, 24, 18, 30, 0);
    FakeClock clock(spunAt);
    Clock::Install(&clock);
    const std::string wheel = Sim(in("Main Menu"), R"(seconds 2
swipe left
seconds 2
state progress
press SpinButton
advert skipped
seconds 1
state progress
seconds 10
state progress
press ClaimButton
seconds 1
state progress
)");
    Clock::Install(nullptr);
    const auto progress = Lines(wheel, "progress");
    ASSERT_EQ(progress.size(), 4u) << wheel;
    EXPECT_EQ(progress[0],
              "progress trophies=3 equipped=1921141 owned=5129324,1921141 thrown=none wheel=free "
              "lastTimeGyrello=0");
    EXPECT_NE(progress[1].find("wheel=spinning"), std::string::npos) << progress[1];
    const std::string spunTicks = "lastTimeGyrello=" + std::to_string(spunAt.ticks);
    EXPECT_NE(progress[2].find("wheel=reward " + spunTicks), std::string::npos) << progress[2];
    // Claimed: the seeded spin's prize on the balance, the full lock running.
    EXPECT_NE(progress[3].find("wheel=locked countdown=04:00:00"), std::string::npos) << progress[3];
    const int balance = std::stoi(progress[3].substr(progress[3].find("trophies=") + 9));
    EXPECT_GT(balance, 3 + 9);

    const std::string shown = Show(user.path() + "data.morvel");
    EXPECT_NE(shown.find("\"trophies\": " + std::to_string(balance) + ","), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"equippedToast\": 1921141"), std::string::npos) << shown;
    EXPECT_NE(shown.find(std::to_string(spunAt.ticks)), std::string::npos) << shown;
}

}  // namespace
}  // namespace crisp
