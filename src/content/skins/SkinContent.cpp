#include "content/skins/SkinContent.h"

namespace crisp::content::skins {

void BuildMenuSkinPreview(World&, Object&) {}

void BuildWheelPanel(World&, Object&, Object&) {}

}  // namespace crisp::content::skins
