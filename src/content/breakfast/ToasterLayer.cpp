#include "content/breakfast/Breakfast.h"

namespace crisp::content::breakfast {

void BuildToaster(World& world, Refs& refs) {}

}  // namespace crisp::content::breakfast
