#include "presentation/UI.h"
