#include "content/Scenes.h"

namespace crisp::content {

void BuildSkinShop(World& world) {
    world.CreateObject("Skin Shop");
}

}  // namespace crisp::content
