#include "content/breakfast/Breakfast.h"

namespace crisp::content::breakfast {

void BuildKitchen(World& world, Refs& refs) {}

}  // namespace crisp::content::breakfast
