#include "backend/desktop/GlRenderer.h"
