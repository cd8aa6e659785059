#pragma once
// The automatic tapper in the open gameplay scene, for the simulator, soak runs and demos.
#include <optional>
#include <string_view>

#include "core/TestScores.h"
#include "platform/scene/World.h"

namespace crisp::content {

// Adds a tapper playing `testCase` to the gameplay scene. It looks for the scene's Game when
// it wakes, so call it once the Game exists: after the scene is open, or from the world's
// scene-built hook. It goes with its scene: add one to every gameplay scene loaded.
TestScores& AddAutoplay(World& world, TestScores::TestCase testCase);

// "trophies", "perfect", "normal" or "burned"; nothing for any other name.
std::optional<TestScores::TestCase> TestCaseFromName(std::string_view name);
const char* TestCaseName(TestScores::TestCase testCase);

}  // namespace crisp::content
