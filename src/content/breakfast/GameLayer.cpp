#include "content/breakfast/Breakfast.h"

namespace crisp::content::breakfast {

Game& BuildGame(World& world, Refs& refs) {
    refs.root = &world.CreateObject("Breakfast");
    // The kitchen faces the rig's default pose: the toaster stands under the rig's pivot and
    // its front looks back along the world's -Z (a half turn, exact in floats).
    refs.root->localPosition = TOASTER_AT;
    refs.root->localRotation = glm::quat(0.0f, 0.0f, 1.0f, 0.0f);
    refs.game = &world.CreateObject("Game").AddComponent<Game>();
    return *refs.game;
}

}  // namespace crisp::content::breakfast
