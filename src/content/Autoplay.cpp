#include "content/Autoplay.h"

#include <array>
#include <utility>

namespace crisp::content {
namespace {
constexpr std::array<std::pair<const char*, TestScores::TestCase>, 4> CASES{{
    {"trophies", TestScores::TestCase::trophies},
    {"perfect", TestScores::TestCase::perfect},
    {"normal", TestScores::TestCase::normal},
    {"burned", TestScores::TestCase::burned},
}};
}  // namespace

TestScores& AddAutoplay(World& world, TestScores::TestCase testCase) {
    return world.CreateObject("Autoplay").AddComponent<TestScores>(testCase);
}

std::optional<TestScores::TestCase> TestCaseFromName(std::string_view name) {
    for (const auto& [text, value] : CASES) {
        if (name == text)
            return value;
    }
    return std::nullopt;
}

const char* TestCaseName(TestScores::TestCase testCase) {
    for (const auto& [text, value] : CASES) {
        if (value == testCase)
            return text;
    }
    return "trophies";
}

}  // namespace crisp::content
