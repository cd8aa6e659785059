#include "content/Scenes.h"

namespace crisp::content {

// The scene the program opens first; its start-up and transitions come with the menus.
void BuildIntro(World& world) {
    world.CreateObject("Intro");
}

}  // namespace crisp::content
