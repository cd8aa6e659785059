#pragma once
// A benchmark's run of the platform: its own user folder, seeded so that runs repeat, with
// no log file and nothing echoed, so that the timings hold only the work they measure.
#include <string>

#include "platform/session/PlatformSession.h"

namespace crisp::bench {

inline PlatformOptions QuietSession(const std::string& userDir) {
    PlatformOptions options;
    options.userDir = userDir;
    options.seed = 7;
    options.logToFile = false;
    options.echoLog = false;
    return options;
}

}  // namespace crisp::bench
