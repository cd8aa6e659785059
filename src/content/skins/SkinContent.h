#pragma once
// What the skins and the reward wheel add to the main menu: the preview of the equipped
// skin beside the menu's toaster, and the wheel's panel.
#include "platform/scene/World.h"

namespace crisp::content::skins {

// The equipped skin's preview; `anchor` stands where the menu's toaster shows it.
void BuildMenuSkinPreview(World& world, Object& anchor);
// The reward wheel's panel: `canvas` is the panel's screen canvas, `anchor` the place in
// the kitchen where the wheel stands (the menu's camera looks at it from that panel).
void BuildWheelPanel(World& world, Object& canvas, Object& anchor);

// A trophy cup drawn in the box of the UI object `icon` (it needs a RectTransform).
void TrophyIcon(World& world, Object& icon);

}  // namespace crisp::content::skins
