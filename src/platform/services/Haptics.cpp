#include "platform/services/Haptics.h"

namespace crisp {
namespace {
Haptics*& installed() {
    static Haptics* h = nullptr;
    return h;
}
}  // namespace

Haptics& Haptics::Current() {
    static CountingHaptics fallback;
    return installed() ? *installed() : fallback;
}

void Haptics::Install(Haptics* haptics) {
    installed() = haptics;
}

}  // namespace crisp
