#include "content/breakfast/Breakfast.h"

namespace crisp::content::breakfast {

Game& BuildGame(World& world, Refs& refs) {
    refs.root = &world.CreateObject("Breakfast");
    refs.game = &world.CreateObject("Game").AddComponent<Game>();
    return *refs.game;
}

}  // namespace crisp::content::breakfast
