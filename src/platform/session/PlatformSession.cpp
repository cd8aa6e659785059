#include "platform/session/PlatformSession.h"

#include <chrono>

#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/random/Random.h"
#include "platform/scene/World.h"
#include "platform/time/Time.h"

namespace crisp {

PlatformSession::PlatformSession(const PlatformOptions& options) {
    UserFolders::Configure(options.userDir);
    Log::SetEcho(options.echoLog);
    if (options.logToFile)
        Log::OpenFile(UserFolders::StatePath() + "crisp.log");
    Prefs::Open(UserFolders::ConfigPath() + Prefs::FILE_NAME);
    seed_ = options.seed ? options.seed
                         : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    Random::Seed(seed_);
    Time::SetTimeScale(1.0f);
}

void PlatformSession::Attach(World& world) const {
    // Save writes only when something changed since the last one.
    world.AddEndOfFrameHook(&Prefs::Save);
    world.AddSuspendHook(&Prefs::Save);
}

PlatformSession::~PlatformSession() {
    Prefs::Save();
    Log::CloseFile();
}

}  // namespace crisp
