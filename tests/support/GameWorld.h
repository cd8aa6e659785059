#pragma once
// A world with the gameplay rules in it: a scene holding one Game, and a journal of every
// event the Game raises, in order. BreakfastWorld opens the real gameplay scene instead.
#include <string>
#include <vector>

#include "core/Game.h"
#include "support/GameTestAccess.h"
#include "support/TestWorld.h"

namespace crisp::test {

class GameWorld : public TestWorld {
protected:
    GameWorld();
    ~GameWorld() override;

    // Builds a scene holding only a Game, set up by `configure` before it wakes.
    Game& BuildGame(const std::function<void(Game&)>& configure = {});
    // Records every event of `game` (and the class-wide OnStart) as "Name" or "Name(payload)".
    void Journal(Game& game);
    // Steps until the sweep runs (the start delay or a freeze is over).
    void UntilSweeping(int maxFrames = 1000);
    // Places the sweep at `value` and taps, in the sweeping state.
    void TapAt(float value);

    void ResetProcessState() override;

    Game* game = nullptr;
    std::vector<std::string> events;
};

}  // namespace crisp::test
