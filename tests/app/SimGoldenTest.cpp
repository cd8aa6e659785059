// Golden sessions: each tests/app/golden/NAME.script is played by the crisp-sim program with
// --trace (and the flags on a first line "# args: ...", if it has one), and everything it prints (the event trace and
// the state lines) must equal NAME.expected byte for byte, so any change in what the game raises, or in what order,
// shows here. After a deliberate change of behaviour, record the expectations again:
//   CRISP_RECORD_GOLDEN=1 build/<preset>/tests/crisp_app_tests --gtest_filter='Golden*'
// and read the diff before committing it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const fs::path GOLDEN = fs::path(CRISP_SOURCE_DIR) / "tests" / "app" / "golden";

struct Output {
    int code = -1;
    std::string out;
};

// The program itself, as a player's shell would run it (standard error goes to the test's).
Output RunSim(const std::string& args) {
    Output result;
    std::string command = std::string("'") + CRISP_SIM_PATH + "' " + args + " </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
    int status = pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where two outputs part, for a readable failure.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream e(expected), a(actual);
    std::string el, al;
    for (int line = 1;; ++line) {
        bool moreE = static_cast<bool>(std::getline(e, el)), moreA = static_cast<bool>(std::getline(a, al));
        if (!moreE && !moreA)
            return "no difference";
        if (!moreE || !moreA || el != al) {
            return "first difference at line " + std::to_string(line) + ":\n  expected: " + (moreE ? el : "<end>") +
                   "\n  actual:   " + (moreA ? al : "<end>");
        }
    }
}

// Flags a script asks for on its first line: "# args: --autoplay perfect".
std::string ArgsOf(const fs::path& script) {
    std::ifstream in(script);
    std::string first;
    std::getline(in, first);
    const std::string mark = "# args:";
    return first.rfind(mark, 0) == 0 ? first.substr(mark.size()) : "";
}

std::vector<fs::path> Scripts() {
    std::vector<fs::path> scripts;
    for (const auto& entry : fs::directory_iterator(GOLDEN)) {
        if (entry.path().extension() == ".script")
            scripts.push_back(entry.path());
    }
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

TEST(GoldenSession, EverySessionPrintsItsRecordedTrace) {
    const bool record = std::getenv("CRISP_RECORD_GOLDEN") != nullptr;
    const auto scripts = Scripts();
    ASSERT_FALSE(scripts.empty()) << "no golden scripts in " << GOLDEN;
    for (const fs::path& script : scripts) {
        SCOPED_TRACE(script.filename().string());
        Output run = RunSim("--trace --script '" + script.string() + "'" + ArgsOf(script));
        ASSERT_EQ(run.code, 0) << "crisp-sim failed on " << script;
        fs::path expectedPath = fs::path(script).replace_extension(".expected");
        if (record) {
            std::ofstream(expectedPath, std::ios::binary) << run.out;
            std::printf("recorded %s\n", expectedPath.c_str());
            continue;
        }
        ASSERT_TRUE(fs::exists(expectedPath)) << "no expectation; record one with CRISP_RECORD_GOLDEN=1";
        const std::string expected = ReadFile(expectedPath);
        EXPECT_TRUE(run.out == expected) << FirstDifference(expected, run.out)
                                         << "\nIf the change is meant, record again with CRISP_RECORD_GOLDEN=1.";
    }
}

TEST(GoldenSession, TheSameSessionPrintsTheSameBytesTwice) {
    const auto scripts = Scripts();
    ASSERT_FALSE(scripts.empty());
    const std::string args = "--trace --script '" + scripts.front().string() + "'";
    EXPECT_EQ(RunSim(args).out, RunSim(args).out);
}

TEST(GoldenSession, TheProgramExitsTwoOnABadLine) {
    fs::path bad = fs::temp_directory_path() / ("crisp-sim-bad-" + std::to_string(::getpid()) + ".script");
    std::ofstream(bad) << "frames 1\nfrmaes 2\n";
    Output run = RunSim("--script '" + bad.string() + "' 2>/dev/null");
    fs::remove(bad);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
}

}  // namespace
