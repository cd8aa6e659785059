#pragma once
// The gameplay scene "breakfast", built in layers: the game controller, the kitchen around
// it, the toaster with its lever and launchers, and the HUD. Each layer has its own file.
#include "core/Game.h"
#include "platform/scene/World.h"

namespace crisp {
class Canvas;
class Image;
}  // namespace crisp

namespace crisp::content::breakfast {

// What later layers need to wire themselves to.
struct Refs {
    Game* game = nullptr;
    Object* root = nullptr;      // parent of the kitchen and the toaster
    Object* toaster = nullptr;   // set by the toaster layer
    Canvas* hud = nullptr;       // the HUD's canvas, set by the HUD layer (the intro hides it)
    Image* recordBar = nullptr;  // the HUD's record bar, set by the HUD layer (effects tint it)
};

Game& BuildGame(World& world, Refs& refs);
void BuildKitchen(World& world, Refs& refs);  // room, table, lights, camera
void BuildToaster(World& world, Refs& refs);  // toaster, lever, launchers, mini-game
void BuildHud(World& world, Refs& refs);      // the screen overlay and its controls

}  // namespace crisp::content::breakfast
