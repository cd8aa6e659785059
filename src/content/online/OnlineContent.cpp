#include "content/online/OnlineContent.h"

namespace crisp::content::online {

void BuildMenuOnline(World&, Object&) {}

void BuildGameplayOnline(World&) {}

void WireAdvertButton(World&, Button&) {}

}  // namespace crisp::content::online
