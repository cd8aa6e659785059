#pragma once
// A headless world for tests: a fresh temporary user folder (save file, preferences, log),
// a captured log, a fixed frame time and a seeded random source.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/log/Log.h"
#include "platform/scene/World.h"
#include "platform/session/PlatformSession.h"

namespace crisp::test {

// A temporary folder removed when the test ends.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return path_; }  // ends in '/'

private:
    std::string path_;
};

class TestWorld : public ::testing::Test {
protected:
    static constexpr float DT = 1.0f / 60.0f;

    TestWorld();
    ~TestWorld() override;

    // Replaces the world with a fresh one attached to the session, as a run of the program
    // makes it: the preferences are written at the end of its frames.
    void NewWorld();
    void Frames(int count, float dt = DT);
    // Steps the frames that cover `seconds` at the fixed frame time.
    void Seconds(float seconds, float dt = DT);
    // Ends this "run of the program" and starts another on the same user folder: the
    // preferences are written and read back, the world rebuilt, process-wide game state
    // reset through ResetProcessState.
    void Relaunch();
    virtual void ResetProcessState();

    TempFolder folder;
    LogCapture log;
    std::unique_ptr<PlatformSession> session;
    std::unique_ptr<World> world;
};

}  // namespace crisp::test
