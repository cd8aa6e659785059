#pragma once
// The game's four scenes, registered by name with the world.
#include "platform/scene/World.h"

namespace crisp::content {

inline constexpr const char* INTRO_SCENE = "Intro";

// Registers the intro scene, "Main Menu", "Skin Shop" and "breakfast".
void RegisterScenes(World& world);

void BuildIntro(World& world);
void BuildMainMenu(World& world);
void BuildSkinShop(World& world);
void BuildBreakfast(World& world);

}  // namespace crisp::content
