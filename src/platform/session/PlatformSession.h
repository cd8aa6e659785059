#pragma once
// One run of the program: chooses the user folders, opens the preference store and the
// log file, seeds the random source. Both backends and the tests start one, and attach to
// it every world they step.
#include <cstdint>
#include <string>

namespace crisp {

class World;

struct PlatformOptions {
    std::string userDir;     // empty: $CRISP_USER_DIR, else the XDG folders
    std::uint64_t seed = 0;  // 0: seeded from the clock
    bool logToFile = true;   // crisp.log in the state folder
    bool echoLog = true;     // log lines also on standard output
};

class PlatformSession {
public:
    explicit PlatformSession(const PlatformOptions& options = {});
    ~PlatformSession();  // writes the preferences, closes the log
    PlatformSession(const PlatformSession&) = delete;
    PlatformSession& operator=(const PlatformSession&) = delete;

    std::uint64_t seed() const { return seed_; }

    // Has `world` write the preferences at the end of every frame in which one changed,
    // and when the application is paused or quits.
    void Attach(World& world) const;

private:
    std::uint64_t seed_;
};

}  // namespace crisp
