#include "content/breakfast/Breakfast.h"

namespace crisp::content::breakfast {

void BuildHud(World& world, Refs& refs) {}

}  // namespace crisp::content::breakfast
