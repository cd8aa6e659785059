#include <AL/al.h>
