#include "platform/files/BrowserStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace crisp::BrowserStorage {

#ifdef __EMSCRIPTEN__
bool InUse() {
    return true;
}

void Changed() {
    // The page's shell (web/shell.js) owns the mount and its syncs.
    EM_ASM({
        if (Module.crispStorageChanged)
            Module.crispStorageChanged();
    });
}
#else
bool InUse() {
    return false;
}

void Changed() {}
#endif

}  // namespace crisp::BrowserStorage
