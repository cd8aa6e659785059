// The settings card's leaderboard rows. A committed address is kept and the game's services
// switch to it at once, signed in afresh with the rank label following; blank goes back to
// the leaderboard on this device; anything else is refused with a message and changes
// nothing, and the launch refuses a kept address the same way. The player's name is kept,
// sent when the game registers on a server, and a server's refusal of it is said.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "content/online/OnlineContent.h"
#include "leaderboard/LeaderboardTestSupport.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/GameServices.h"
#include "platform/services/MainThread.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextField.h"
#include "play/services/ShowLeaderboardRank.h"
#include "state/services/OnlineServices.h"
#include "support/TestWorld.h"

namespace crisp::content::online {
namespace {

class LeaderboardAddressRowTest : public test::TestWorld {
protected:
    TextField* field = nullptr;
    Text* status = nullptr;
    TextField* nameField = nullptr;
    Text* nameStatus = nullptr;
    ShowLeaderboardRank* rank = nullptr;
    float height = 0.0f;

    LeaderboardAddressRowTest() {
        InstallServices("");
        world->System<MainThreadCalls>();
        Object& canvas = world->CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        Object& card = world->CreateObject("Card", &canvas);
        card.AddComponent<RectTransform>(glm::vec2(0.0f), glm::vec2(860.0f, 1400.0f), glm::vec2(0.0f));
        height = BuildLeaderboardAddressRow(*world, card, 300.0f);
        Object* row = card.FindChild("LeaderboardAddress");
        field = row->FindChild("AddressField")->GetComponent<TextField>();
        status = row->FindChild("Status")->GetComponent<Text>();
        BuildLeaderboardNameRow(*world, card, 300.0f + height);
        Object* nameRow = card.FindChild("LeaderboardName");
        nameField = nameRow->FindChild("NameField")->GetComponent<TextField>();
        nameStatus = nameRow->FindChild("Status")->GetComponent<Text>();

        Object& label = world->CreateObject("Rank", &canvas);
        label.SetActive(false);  // it asks for the rank when enabled, once its labels are set
        auto line = [&](const char* name) -> Text& { return world->CreateObject(name, &label).AddComponent<Text>(); };
        Text& rankText = line("RankText");
        Text& loading = line("LoadingText");
        Text& offline = line("OfflineText");
        rank = &label.AddComponent<ShowLeaderboardRank>();
        rank->rankText = &rankText;
        rank->loadingText = &loading;
        rank->offlineText = &offline;
        label.SetActive(true);
        Frames(1);
    }
    ~LeaderboardAddressRowTest() override { InstallServices(""); }

    // Types `text` over what the field holds and presses Enter, as a player would.
    void Enter(const std::string& text, TextField* into = nullptr) {
        (into ? into : field)->Focus();
        Input::EditText(*world, TextEdit::End);
        for (int i = 0; i < 100; ++i) Input::EditText(*world, TextEdit::Backspace);
        Input::TypeText(*world, text);
        Input::EditText(*world, TextEdit::Commit);
        Frames(1);
    }
    // Frames until `done` holds, for at most a few real seconds (the client's thread answers).
    bool FramesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Frames(1);
        }
        return done();
    }
    bool Shows(const char* label) const { return rank->gameObject().FindChild(label)->activeSelf(); }
};

TEST(LeaderboardAddress, IsHttpOrHttpsHostWithAnOptionalPort) {
    const struct {
        const char* text;
        bool good;
    } cases[] = {
        {"http://localhost", true},
        {"http://127.0.0.1:18080", true},
        {"http://scores.example.com:80/", true},
        {"http://my-board.lan:65535", true},
        {"https://scores.example.com", true},
        {"https://127.0.0.1:8443/", true},
        {"", false},
        {"localhost:8080", false},
        {"HTTP://localhost", false},
        {"HTTPS://localhost", false},
        {"http://", false},
        {"https://", false},
        {"https:/host", false},
        {"httpss://host", false},
        {"https://host:0", false},
        {"https://host/path", false},
        {"http://:8080", false},
        {"http://host:", false},
        {"http://host:0", false},
        {"http://host:65536", false},
        {"http://host:80a", false},
        {"http://host:8080/path", false},
        {"http://ho st", false},
        {"http://-host", false},
        {"http://user@host", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsLeaderboardAddress(c.text), c.good) << '"' << c.text << '"';
}

class LeaderboardLaunchTest : public test::TestWorld {
protected:
    ~LeaderboardLaunchTest() override { InstallServices(""); }
};

TEST_F(LeaderboardLaunchTest, AKeptOrGivenAddressIsCheckedAsTheFieldChecksIt) {
    const std::string port = std::to_string(leaderboard::test::FreePort());
    const struct {
        std::string kept;
        std::string given;
        std::string installed;
        bool said;
    } cases[] = {
        {"", "", "", false},
        {"  http://127.0.0.1:" + port + " ", "", "http://127.0.0.1:" + port, false},
        {"file:///etc/passwd", "", "", true},
        {"http://" + std::string(std::size_t{10} * 1024, 'a'), "", "", true},
        {"http://bad host\n", "", "", true},
        {"file:///etc/passwd", "http://127.0.0.1:" + port, "http://127.0.0.1:" + port, false},
        {"", "ftp://scores.example.com", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept.substr(0, 40) + " / " + c.given);
        log.Clear();
        Prefs::SetString(PREFS_LEADERBOARD_URL, c.kept);
        EXPECT_EQ(InstallServicesAtLaunch(c.given), c.installed);
        EXPECT_EQ(OnlineServices::InstalledUrl(), c.installed);
        ASSERT_EQ(log.Lines().size(), c.said ? 1u : 0u);
        if (c.said) {
            EXPECT_NE(log.Lines()[0].find("using the leaderboard on this device"), std::string::npos);
            EXPECT_LT(log.Lines()[0].size(), 200u) << "the whole address was logged";
            EXPECT_EQ(log.Lines()[0].find('\n'), std::string::npos);
        }
    }
}

TEST_F(LeaderboardAddressRowTest, ABadAddressIsRefusedWithAMessageAndChangesNothing) {
    EXPECT_GE(height, 100.0f);
    GameServices* before = &GameServices::Current();
    Enter("localhost:8080");
    EXPECT_EQ(status->text, "Not an address: use http://host:port");
    EXPECT_EQ(Prefs::GetString(PREFS_LEADERBOARD_URL), "");
    EXPECT_EQ(OnlineServices::InstalledUrl(), "");
    EXPECT_EQ(&GameServices::Current(), before);
    EXPECT_EQ(field->text(), "localhost:8080");  // left to be mended
}

TEST_F(LeaderboardAddressRowTest, AnAddressIsKeptAndTheGameSignsInThereAtOnceAndBlankComesBack) {
    leaderboard::test::Folder folder;
    const std::string program = std::string(CRISP_BINARY_DIR) + "/app/crisp-leaderboard/crisp-leaderboard";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "crisp-leaderboard is not built: build it to run this test";
    leaderboard::test::ServerProcess server(folder.path(), {"--db", folder.path() + "board.sqlite"});
    ASSERT_NE(server.port(), 0) << server.Output();
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port());

    Enter("  " + url + "  ");
    EXPECT_EQ(Prefs::GetString(PREFS_LEADERBOARD_URL), url);
    EXPECT_EQ(OnlineServices::InstalledUrl(), url);
    EXPECT_EQ(field->text(), url);
    EXPECT_EQ(status->text, "Signing in\u2026");
    ASSERT_TRUE(FramesUntil([&] { return GameServices::Current().IsAuthenticated(); }));
    EXPECT_TRUE(FramesUntil([&] { return Shows("RankText"); }));
    EXPECT_EQ(status->text, "Signed in to 127.0.0.1:" + std::to_string(server.port()));

    // The same address again (a press elsewhere commits too) does not sign in anew.
    GameServices* client = &GameServices::Current();
    Enter(url);
    EXPECT_EQ(&GameServices::Current(), client);

    Enter("");
    EXPECT_EQ(Prefs::GetString(PREFS_LEADERBOARD_URL), "");
    EXPECT_EQ(OnlineServices::InstalledUrl(), "");
    EXPECT_TRUE(FramesUntil([&] { return GameServices::Current().IsAuthenticated() && Shows("RankText"); }));
    EXPECT_EQ(status->text, "Or a server: http://host:port");
}

TEST_F(LeaderboardAddressRowTest, TheNameIsKeptSentWhenTheGameRegistersAndARefusalIsSaid) {
    leaderboard::test::Folder folder;
    const std::string program = std::string(CRISP_BINARY_DIR) + "/app/crisp-leaderboard/crisp-leaderboard";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "crisp-leaderboard is not built: build it to run this test";
    leaderboard::test::ServerProcess server(folder.path(), {"--db", folder.path() + "board.sqlite"});
    ASSERT_NE(server.port(), 0) << server.Output();
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port());

    // A name the server takes, cut to the 24 bytes it keeps on a character's boundary.
    Enter("Sir Toastalot de la Crème Brûlée", nameField);
    EXPECT_EQ(Prefs::GetString(PREFS_LEADERBOARD_NAME), "Sir Toastalot de la Crè");
    EXPECT_EQ(nameField->text(), "Sir Toastalot de la Crè");
    Enter(url);
    ASSERT_TRUE(FramesUntil([&] { return GameServices::Current().IsAuthenticated(); })) << status->text;
    GameServices::Table table;
    GameServices::Current().ReportScore(3, "board", {});
    GameServices::Current().LoadTable("board", GameServices::TimeSpan::AllTime, 5, 0,
                                      [&](GameServices::Table t) { table = std::move(t); });
    ASSERT_TRUE(FramesUntil([&] { return table.ok; }));
    ASSERT_EQ(table.top.size(), 1u);
    EXPECT_EQ(table.top[0].name, "Sir Toastalot de la Crè");

    // A name the server refuses (a control character typed through the preferences file):
    // the sign-in at another server fails, and the rows say why.
    Prefs::SetString(PREFS_LEADERBOARD_NAME, "bad\x01name");
    leaderboard::test::ServerProcess other(folder.path(), {"--db", folder.path() + "other.sqlite"});
    ASSERT_NE(other.port(), 0) << other.Output();
    Enter("http://127.0.0.1:" + std::to_string(other.port()));
    EXPECT_TRUE(FramesUntil([&] { return status->text == "The server refused the name: choose another"; }))
        << status->text;
    EXPECT_FALSE(GameServices::Current().IsAuthenticated());
    EXPECT_NE(OnlineServices::NameRefusal(), "");

    // A new name signs in there at once.
    Enter("Toasty", nameField);
    EXPECT_EQ(Prefs::GetString(PREFS_LEADERBOARD_NAME), "Toasty");
    EXPECT_TRUE(FramesUntil([&] { return GameServices::Current().IsAuthenticated(); })) << nameStatus->text;
    EXPECT_TRUE(FramesUntil([&] { return nameStatus->text.starts_with("Signed in to"); })) << nameStatus->text;
}

TEST_F(LeaderboardAddressRowTest, AServerThatDoesNotAnswerLeavesTheGameOfflineAndSaysSo) {
    const std::string url = "http://127.0.0.1:" + std::to_string(leaderboard::test::FreePort());
    Enter(url);
    EXPECT_EQ(OnlineServices::InstalledUrl(), url);
    EXPECT_TRUE(FramesUntil([&] { return status->text == "No answer from the server: offline"; })) << status->text;
    EXPECT_FALSE(GameServices::Current().IsAuthenticated());
    EXPECT_TRUE(Shows("OfflineText"));
}

}  // namespace
}  // namespace crisp::content::online
