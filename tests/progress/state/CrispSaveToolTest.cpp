// crisp-save, run as a program, and the record's JSON form it is built on.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <limits>

#include "crisp-save/SaveJson.h"
#include "platform/files/Files.h"
#include "progress/state/SaveStream.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

struct Result {
    int code = -1;
    std::string out;  // standard output and error together
};

Result Tool(const std::string& args, const std::string& input = "") {
    std::string command = "'" CRISP_SAVE_TOOL "' " + args + " 2>&1";
    if (!input.empty()) command = "printf '%s' '" + input + "' | " + command;
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
    int status = pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

SaveData Unusual() {
    SaveData d;
    for (int i = 0; i < 6; ++i) d.unlockedSkins.Add(40 + i);
    d.unlockedSkins.Remove(41);  // a stale slot to keep
    d.highScore = std::numeric_limits<std::int32_t>::min();
    d.trophies = 123456;
    d.lastCameraPosition = {std::numeric_limits<float>::quiet_NaN(), -0.0f, -std::numeric_limits<float>::infinity()};
    d.lastCameraRotation = {0.1f, std::numeric_limits<float>::denorm_min(), std::bit_cast<float>(0x7fa00001u)};
    d.lastTimeGyrello = DateTime::FromCivil(2024, 10, 27, 2, 30, 15, DateTime::Kind::LocalAmbiguousDst);
    return d;
}

TEST(SaveJson, RecordsSurviveTheTripThroughJsonExactly) {
    SaveData spare;
    spare.unlockedSkins = IntList({9, 8, 7, 6}, 1, -5);
    for (const SaveData& record : {SaveData(), Unusual(), spare}) {
        std::string text = SaveJson::ToJson(record).dump();
        auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
        SaveData back;
        std::string error;
        ASSERT_TRUE(SaveJson::FromJson(parsed, back, error)) << error << "\n" << text;
        EXPECT_EQ(SaveStream::Write(back), SaveStream::Write(record)) << text;
    }
}

TEST(SaveJson, RefusesWhatIsNoRecord) {
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {
        {"[]", "must be a JSON object"},
        {R"({"trophy": 1})", "unknown member \"trophy\""},
        {R"({"trophies": 2147483648})", "trophies must be a 32-bit integer"},
        {R"({"highScore": 1.5})", "highScore must be a 32-bit integer"},
        {R"({"unlockedSkins": [1, "2"]})", "unlockedSkins must be an array"},
        {R"({"unlockedSkins": [1, 2], "unlockedSkinsList": {"capacity": 1, "version": 0}})", "capacity must be at least"},
        {R"({"lastCameraPosition": {"x": 1, "y": 2}})", "lastCameraPosition must be an object with x, y and z"},
        {R"({"lastCameraRotation": {"x": 1e39, "y": 0, "z": 0}})", "lastCameraRotation: x, y and z"},
        {R"({"lastTimeGyrello": {"ticks": 1, "kind": 4}})", "lastTimeGyrello must be"},
    };
    for (const Case& c : cases) {
        SaveData record;
        std::string error;
        EXPECT_FALSE(SaveJson::FromJson(nlohmann::ordered_json::parse(c.json), record, error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << ": " << error;
    }
}

class CrispSaveTool : public ::testing::Test {
protected:
    test::TempFolder folder;
    std::string Path(const char* name) const { return folder.path() + name; }
};

TEST_F(CrispSaveTool, ShowPrintsTheRecordByMemberName) {
    ASSERT_TRUE(Files::WriteAtomic(Path("data.morvel"), SaveStream::Write(Unusual())));
    Result shown = Tool("show " + Path("data.morvel"));
    ASSERT_EQ(shown.code, 0) << shown.out;
    auto json = nlohmann::ordered_json::parse(shown.out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << shown.out;
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"unlockedSkins", "unlockedSkinsList", "highScore", "trophies",
                                              "equippedToast", "lastCameraPosition", "lastCameraRotation",
                                              "lastTimeGyrello"}));
    EXPECT_EQ(json["unlockedSkins"], nlohmann::ordered_json({5129324, 40, 42, 43, 44, 45}));
    EXPECT_EQ(json["unlockedSkinsList"]["capacity"], 8);
    EXPECT_EQ(json["unlockedSkinsList"]["version"], 8);
    EXPECT_EQ(json["unlockedSkinsList"]["spareSlots"], nlohmann::ordered_json({45, 0}));
    EXPECT_EQ(json["lastTimeGyrello"]["kind"], 3);
    EXPECT_EQ(json["lastTimeGyrello"]["text"], "2024-10-27T02:30:15.0000000");
    EXPECT_EQ(json["lastCameraRotation"]["x"].dump(), "0.1");
    EXPECT_EQ(json["lastCameraPosition"]["z"], "-Infinity");
}

TEST_F(CrispSaveTool, CheckTellsSoundFilesFromOthers) {
    Bytes good = SaveStream::Write(SaveData());
    struct Case {
        const char* name;
        Bytes bytes;
        int code;
        const char* says;
    } cases[] = {
        {"sound", good, 0, "sound"},
        {"truncated", Bytes(good.begin(), good.end() - 1), 1, "the stream ends early"},
        {"text", {'h', 'i'}, 1, "does not begin with a stream header"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Files::WriteAtomic(Path(c.name), c.bytes));
        Result r = Tool(std::string("check ") + Path(c.name));
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.name << ": " << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.name << ": " << r.out;
    }
    EXPECT_EQ(Tool("check " + Path("missing")).code, 1);
}

TEST_F(CrispSaveTool, WriteTakesTheRecordAsJson) {
    Result r = Tool("write " + Path("out.morvel"), R"({"trophies": 50, "unlockedSkins": [5129324, 77]})");
    ASSERT_EQ(r.code, 0) << r.out;
    auto read = SaveStream::Read(Files::Read(Path("out.morvel")).value_or(Bytes{}));
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.record.trophies, 50);
    EXPECT_EQ(read.record.unlockedSkins.ToVector(), (std::vector<std::int32_t>{5129324, 77}));
    EXPECT_EQ(read.record.equippedToast, SaveData::DEFAULT_TOAST_ID);

    struct Bad {
        const char* args;
        const char* input;
        int code;
    } bad[] = {
        {"write OUT", "{not json", 1},
        {"write OUT", R"({"trophies": "many"})", 1},
        {"", "", 2},
        {"show", "", 2},
        {"frobnicate OUT", "", 2},
        {"show OUT extra", "", 2},
    };
    for (const Bad& b : bad) {
        std::string args = b.args;
        if (auto at = args.find("OUT"); at != std::string::npos) args.replace(at, 3, Path("bad.morvel"));
        Result result = Tool(args, b.input);
        EXPECT_EQ(result.code, b.code) << b.args << ": " << result.out;
        if (b.code == 2) {
            EXPECT_EQ(result.out.rfind("usage: crisp-save", 0), 0u) << result.out;
        }
    }
    EXPECT_FALSE(Files::Exists(Path("bad.morvel")));
}

}  // namespace
}  // namespace crisp
