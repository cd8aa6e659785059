#pragma once
// The gameplay scene "breakfast", built in layers: the game controller, the kitchen around
// it, the toaster with its lever and launchers, and the HUD. Each layer has its own file.
#include "core/Game.h"
#include "platform/scene/World.h"

namespace crisp::content::breakfast {

// What later layers need to wire themselves to.
struct Refs {
    Game* game = nullptr;
    Object* root = nullptr;     // parent of the kitchen and the toaster
    Object* toaster = nullptr;  // set by the toaster layer
};

Game& BuildGame(World& world, Refs& refs);
void BuildKitchen(World& world, Refs& refs);   // room, table, lights, camera
void BuildToaster(World& world, Refs& refs);   // toaster, lever, launchers, mini-game
void BuildHud(World& world, Refs& refs);       // the screen overlay and its controls

}  // namespace crisp::content::breakfast
