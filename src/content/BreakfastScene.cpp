#include "content/Scenes.h"
#include "content/breakfast/Breakfast.h"

namespace crisp::content {

void BuildBreakfast(World& world) {
    breakfast::Refs refs;
    breakfast::BuildGame(world, refs);
    breakfast::BuildKitchen(world, refs);
    breakfast::BuildToaster(world, refs);
    breakfast::BuildHud(world, refs);
}

}  // namespace crisp::content
