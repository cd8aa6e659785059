#pragma once
// A gameplay world on the real "breakfast" scene, as the content builds it.
#include "support/GameWorld.h"

namespace crisp::test {

class BreakfastWorld : public GameWorld {
protected:
    // Registers the game's scenes and opens the gameplay scene.
    Game& OpenBreakfast();
};

}  // namespace crisp::test
