#include "content/Scenes.h"
