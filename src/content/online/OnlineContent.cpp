#include "content/online/OnlineContent.h"

namespace crisp::content::online {

void BuildMenuOnline(World&, Object&) {}

void BuildGameplayOnline(World&) {}

}  // namespace crisp::content::online
