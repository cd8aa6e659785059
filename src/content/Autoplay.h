#pragma once
// The automatic tapper in the open gameplay scene, for the simulator, soak runs and demos.
#include <optional>
#include <string_view>

#include "core/TestScores.h"
#include "platform/scene/World.h"

namespace crisp::content {

// Adds a tapper playing `testCase` to the open scene; it finds the scene's Game at once, so
// call it after the gameplay scene is open. It goes with the scene (add it again after a
// reload).
TestScores& AddAutoplay(World& world, TestScores::TestCase testCase);

// "trophies", "perfect", "normal" or "burned"; nothing for any other name.
std::optional<TestScores::TestCase> TestCaseFromName(std::string_view name);
const char* TestCaseName(TestScores::TestCase testCase);

}  // namespace crisp::content
