// Preferences, user folders, the clock and the random source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "platform/clock/Clock.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/random/Random.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

class PrefsTest : public ::testing::Test {
protected:
    void TearDown() override { Prefs::Close(); }
    std::string Path() const { return folder.path() + "prefs.json"; }
    void WriteRaw(const std::string& text) { std::ofstream(Path()) << text; }

    test::TempFolder folder;
    LogCapture log;
};

TEST_F(PrefsTest, ValuesSurviveARelaunchByKind) {
    Prefs::Open(Path());
    Prefs::SetInt("games", 3);
    Prefs::SetFloat("music_volume", 1.0f);  // a whole float stays a float
    Prefs::SetString("name", "crisp");
    Prefs::Save();
    Prefs::Close();
    Prefs::Open(Path());
    EXPECT_EQ(Prefs::GetInt("games"), 3);
    EXPECT_EQ(Prefs::GetFloat("music_volume", 0.5f), 1.0f);
    EXPECT_EQ(Prefs::GetInt("music_volume", -1), -1);
    EXPECT_EQ(Prefs::GetString("name"), "crisp");
    EXPECT_EQ(Prefs::GetInt("missing", 7), 7);
    Prefs::DeleteAll();
    Prefs::Save();
    Prefs::Close();
    Prefs::Open(Path());
    EXPECT_TRUE(Prefs::IsEmpty());
}

TEST_F(PrefsTest, DamagedFileIsKeptAsideAndReadAsEmpty) {
    for (const char* text : {"{\"games\": {\"int\": 3", "[1,2]", "{\"games\": 3}", "\xff\xfe"}) {
        WriteRaw(text);
        log.Clear();
        Prefs::Open(Path());
        EXPECT_TRUE(Prefs::IsEmpty()) << text;
        EXPECT_FALSE(Files::Exists(Path())) << text;
        ASSERT_EQ(log.Lines().size(), 1u) << text;
        Prefs::Close();
    }
    EXPECT_TRUE(Files::Exists(Path() + ".damaged-1"));
    EXPECT_TRUE(Files::Exists(Path() + ".damaged-4"));
}

TEST_F(PrefsTest, FailedWriteIsReportedOnceAndRetried) {
    std::string blocked = folder.path() + "no/such/folder/prefs.json";
    Prefs::Open(blocked);
    Prefs::SetInt("a", 1);
    Prefs::Save();
    Prefs::SetInt("a", 2);
    Prefs::Save();
    EXPECT_EQ(log.Lines().size(), 1u);
    Files::MakeFolders(folder.path() + "no/such/folder");
    Prefs::Save();
    EXPECT_TRUE(Files::Exists(blocked));
}

TEST(UserFoldersTest, OneFolderForEverythingAndPathsEndInASeparator) {
    test::TempFolder folder;
    std::string dir = folder.path() + "user";
    UserFolders::Configure(dir);
    EXPECT_EQ(UserFolders::DataPath(), dir + "/");
    EXPECT_EQ(UserFolders::ConfigPath(), dir + "/");
    EXPECT_EQ(UserFolders::StatePath(), dir + "/");
    ::setenv(UserFolders::ENV_USER_DIR, (folder.path() + "env").c_str(), 1);
    UserFolders::Configure();
    EXPECT_EQ(UserFolders::DataPath(), folder.path() + "env/");
    ::unsetenv(UserFolders::ENV_USER_DIR);
    ::setenv("XDG_DATA_HOME", (folder.path() + "xdg").c_str(), 1);
    UserFolders::Configure();
    EXPECT_EQ(UserFolders::DataPath(), folder.path() + "xdg/crisp/");
    ::unsetenv("XDG_DATA_HOME");
}

TEST(ClockTest, DateTimesKeepTicksAndKind) {
    DateTime t = DateTime::FromCivil(2026, 12, 23, 18, 30, 5, DateTime::Kind::Local);
    EXPECT_EQ(t.Hour(), 18);
    EXPECT_EQ(t.Minute(), 30);
    EXPECT_EQ(t.Second(), 5);
    EXPECT_EQ(DateTime::FromCivil(1, 1, 1).ticks, 0);
    EXPECT_EQ(DateTime::FromCivil(1970, 1, 1).ticks, 621355968000000000);  // the Unix epoch in .NET ticks
    for (auto kind : {DateTime::Kind::Unspecified, DateTime::Kind::Utc, DateTime::Kind::Local,
                      DateTime::Kind::LocalAmbiguousDst}) {
        DateTime d{t.ticks, kind};
        EXPECT_EQ(DateTime::FromBinary(d.ToBinary()), d);
    }
    FakeClock fake(t);
    Clock::Install(&fake);
    fake.Advance(TimeSpan::FromHours(2));
    EXPECT_EQ(Clock::Now().Hour(), 20);
    Clock::Install(nullptr);
    EXPECT_EQ(Clock::Now().kind, DateTime::Kind::Local);
}

TEST(RandomTest, RangesAndSeeds) {
    Random::Seed(42);
    std::set<int> ints;
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        ints.insert(Random::Range(-1, 1));
        float f = Random::Range(0.8f, 1.0f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    EXPECT_EQ(ints, (std::set<int>{-1, 0}));  // half-open
    EXPECT_GE(lo, 0.8f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_EQ(Random::Range(3, 3), 3);
    Random::Seed(7);
    float a = Random::Value();
    Random::Seed(7);
    EXPECT_EQ(Random::Value(), a);
}

}  // namespace
}  // namespace crisp

#include "platform/math/Math.h"

namespace crisp {
namespace {

TEST(MathTest, EulerTurnsZThenXThenYAndReadsBackInRange) {
    struct Case { glm::vec3 in, out; };
    for (const Case& c : {Case{{10, 25, 0}, {10, 25, 0}}, Case{{-10, -90, 30}, {350, 270, 30}},
                          Case{{0, 370, 0}, {0, 10, 0}}, Case{{45, 0, 45}, {45, 0, 45}}}) {
        glm::vec3 back = math::EulerAngles(math::Euler(c.in));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], c.out[i], 1e-3) << i;
    }
    // Yaw applies last: pitched down 30 degrees, then yawed 90, it looks along +X and down.
    glm::vec3 forward = math::Euler(30, 90, 0) * glm::vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, std::cos(glm::radians(30.0f)), 1e-5);
    EXPECT_NEAR(forward.y, -0.5f, 1e-5);
}

TEST(MathTest, InterpolationClampsAndSlerpKeepsLengthLinear) {
    EXPECT_EQ(math::Lerp(0.0f, 10.0f, 2.0f), 10.0f);
    EXPECT_EQ(math::Lerp(0.0f, 10.0f, -1.0f), 0.0f);
    glm::vec3 mid = math::Slerp(glm::vec3(2, 0, 0), glm::vec3(0, 4, 0), 0.5f);
    EXPECT_NEAR(glm::length(mid), 3.0f, 1e-5);
    EXPECT_NEAR(mid.x, mid.y * 2.0f / 2.0f, 1e-4);
    glm::quat look = math::LookRotation(glm::vec3(1, 0, 0));
    glm::vec3 f = look * glm::vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1.0f, 1e-5);
}

}  // namespace
}  // namespace crisp
