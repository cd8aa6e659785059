#pragma once
// The gameplay scene "breakfast", built in layers: the game controller, the kitchen around
// it, the toaster with its lever and launchers, and the HUD. Each layer has its own file.
#include "core/Game.h"
#include "platform/scene/World.h"

namespace crisp {
class Camera;
class Canvas;
class DragTrigger;
class Image;
class UI;
}  // namespace crisp

namespace crisp::content::breakfast {

// The camera rig: it turns about a point just above the toaster's middle, with the camera
// behind it. A fresh save's pose (-0.5, 0.2, -0.02) at (10, 25, 0) degrees is the player's
// first view, so the toaster stands under that point.
inline constexpr glm::vec3 TOASTER_AT{-0.5f, 0.09f, -0.02f};  // the scene root, world metres
inline constexpr float RIG_HEIGHT = 0.11f;                    // the pivot over the toaster's foot
inline constexpr float RIG_DISTANCE = 1.25f;                  // from the pivot to the camera
inline constexpr float RIG_START_PITCH = 16.0f;               // degrees, before the first glide

// What later layers need to wire themselves to.
struct Refs {
    Game* game = nullptr;
    Object* root = nullptr;             // parent of the kitchen and the toaster
    Object* toaster = nullptr;          // set by the toaster layer
    Canvas* hud = nullptr;              // the HUD's canvas, set by the HUD layer (the intro hides it)
    UI* ui = nullptr;                   // what the HUD shows, set by the HUD layer
    Image* recordBar = nullptr;         // the HUD's record bar, set by the HUD layer (effects tint it)
    Camera* mainCamera = nullptr;       // the gameplay camera, on the rig (kitchen layer)
    Camera* introCamera = nullptr;      // the intro shot (kitchen layer)
    Object* cameraRig = nullptr;        // what the player orbits (kitchen layer)
    DragTrigger* lookAround = nullptr;  // where drags orbit the camera (HUD layer)
};

Game& BuildGame(World& world, Refs& refs);
void BuildKitchen(World& world, Refs& refs);  // room, table, lights, cameras
// The kitchen's room, table, breakfast things and lights, under `parent`; the menu uses it too.
Object& BuildKitchenRoom(World& world, Object* parent);
Camera& KitchenCamera(Object& eye);           // the kitchen's lens on `eye`
void BuildToaster(World& world, Refs& refs);  // toaster, lever, launchers, mini-game
void BuildHud(World& world, Refs& refs);      // the screen overlay and its controls
void BuildEffects(World& world, Refs& refs);
// The intro shot and its toasts, the orbit camera, the tutorial: after the HUD.
void BuildCameraWork(World& world, Refs& refs);

}  // namespace crisp::content::breakfast
