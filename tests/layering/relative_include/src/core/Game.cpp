#include "../presentation/UI.h"
