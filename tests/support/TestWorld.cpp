#include "support/TestWorld.h"

#include <cmath>

#include "platform/files/Files.h"
#include "platform/prefs/Prefs.h"
#include "platform/time/Time.h"

namespace crisp::test {

TempFolder::TempFolder() : path_(Files::MakeTempFolder("crisp-test-")) {}
TempFolder::~TempFolder() {
    Files::RemoveTree(path_);
}

static PlatformOptions TestOptions(const std::string& dir) {
    PlatformOptions options;
    options.userDir = dir;
    options.seed = 12345;
    options.logToFile = false;
    options.echoLog = false;
    return options;
}

TestWorld::TestWorld() {
    session = std::make_unique<PlatformSession>(TestOptions(folder.path()));
    NewWorld();
}

TestWorld::~TestWorld() {
    world.reset();
    session.reset();
    Prefs::Close();
    Time::SetTimeScale(1.0f);
}

void TestWorld::NewWorld() {
    world = std::make_unique<World>();
    session->Attach(*world);
}

void TestWorld::Frames(int count, float dt) {
    for (int i = 0; i < count; ++i) world->Step(dt);
}

void TestWorld::Seconds(float seconds, float dt) {
    int frames = static_cast<int>(std::ceil(seconds / dt - 1e-4f));
    Frames(frames, dt);
}

void TestWorld::Relaunch() {
    world.reset();
    session.reset();
    Prefs::Close();
    ResetProcessState();
    session = std::make_unique<PlatformSession>(TestOptions(folder.path()));
    NewWorld();
}

void TestWorld::ResetProcessState() {}

}  // namespace crisp::test
