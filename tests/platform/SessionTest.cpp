// The session's part in the frame: a world attached to it writes the preferences at the end
// of a frame in which one changed, and when the application is paused or quits.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/files/Files.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/World.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

// Runs the given actions from its hooks.
struct Hooks : Component {
    std::function<void()> awake, update, destroy, pause, quit;
    void Awake() override { Run(awake); }
    void Update() override { Run(update); }
    void OnDestroy() override { Run(destroy); }
    void OnApplicationPause(bool paused) override {
        if (paused)
            Run(pause);
    }
    void OnApplicationQuit() override { Run(quit); }
    static void Run(const std::function<void()>& action) {
        if (action)
            action();
    }
};

class SessionTest : public test::TestWorld {
protected:
    // Whether the preference file on disk names `key`.
    static bool FileHolds(const std::string& key) {
        auto bytes = Files::Read(UserFolders::ConfigPath() + Prefs::FILE_NAME);
        return bytes && std::string(bytes->begin(), bytes->end()).find('"' + key + '"') != std::string::npos;
    }
    static std::function<void()> Set(const std::string& key) {
        return [key] { Prefs::SetInt(key, 1); };
    }
};

TEST_F(SessionTest, PreferencesChangedInAFrameAreOnDiskWhenItEnds) {
    struct Case {
        const char* where;
        std::function<void(World&)> arrange;  // makes the change happen in the next frame
    };
    const Case cases[] = {
        {"input", [](World& w) { w.Post(Set("input")); }},
        {"Update", [](World& w) { w.CreateObject("o").AddComponent<Hooks>().update = Set("Update"); }},
        {"OnDestroy",
         [](World& w) {
             Object& o = w.CreateObject("o");
             o.AddComponent<Hooks>().destroy = Set("OnDestroy");
             w.Destroy(o);
         }},
        {"a loaded scene's Awake",
         [](World& w) {
             w.RegisterScene("next", [](World& s) {
                 s.CreateObject("o").AddComponent<Hooks>().awake = Set("a loaded scene's Awake");
             });
             w.LoadScene("next");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        NewWorld();
        c.arrange(*world);
        EXPECT_FALSE(FileHolds(c.where));
        Frames(1);
        EXPECT_TRUE(FileHolds(c.where));
    }
}

TEST_F(SessionTest, PreferencesAreOnDiskAsSoonAsTheApplicationIsPausedOrQuits) {
    Hooks& hooks = world->CreateObject("o").AddComponent<Hooks>();
    hooks.pause = Set("pause");
    hooks.quit = Set("quit");
    bool heldInUpdate = false;
    hooks.update = [&] { heldInUpdate = FileHolds("pause"); };
    world->PauseApplication(true);
    Frames(1);
    EXPECT_TRUE(heldInUpdate);  // written in the input phase, not only at the frame's end
    world->Quit();
    EXPECT_TRUE(FileHolds("quit"));  // no frame comes after a quit
}

// The world itself knows nothing of preferences: one the session has not attached writes none.
TEST_F(SessionTest, AWorldNotAttachedToTheSessionWritesNoPreferences) {
    World bare;
    bare.CreateObject("o").AddComponent<Hooks>().update = Set("bare");
    bare.Step(DT);
    bare.PauseApplication(true);
    bare.Step(DT);
    bare.Quit();
    EXPECT_FALSE(FileHolds("bare"));
}

}  // namespace
}  // namespace crisp
