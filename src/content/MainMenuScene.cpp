#include "content/Scenes.h"

namespace crisp::content {

void BuildMainMenu(World& world) {
    world.CreateObject("Main Menu");
}

}  // namespace crisp::content
