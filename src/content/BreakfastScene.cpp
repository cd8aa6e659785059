#include "content/Scenes.h"
#include "content/audio/AudioContent.h"
#include "content/breakfast/Breakfast.h"
#include "content/online/OnlineContent.h"

namespace crisp::content {

void BuildBreakfast(World& world) {
    breakfast::Refs refs;
    breakfast::BuildGame(world, refs);
    breakfast::BuildKitchen(world, refs);
    breakfast::BuildToaster(world, refs);
    breakfast::BuildHud(world, refs);
    breakfast::BuildEffects(world, refs);
    breakfast::BuildCameraWork(world, refs);
    audio::BuildAudio(world);
    online::BuildGameplayOnline(world);
}

}  // namespace crisp::content
