// The hook that tools use to hear a scene from its first event: it runs after the builder
// of every scene, opened or loaded, and before any of the new objects wake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/World.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

class SceneBuiltHookTest : public test::TestWorld {
protected:
    struct Waker : Component {
        explicit Waker(std::vector<std::string>& log) : log(log) {}
        std::vector<std::string>& log;
        void Awake() override { log.push_back("Awake"); }
    };

    std::vector<std::string> log;
};

TEST_F(SceneBuiltHookTest, RunsAfterTheBuilderBeforeAnythingWakes) {
    world->RegisterScene("s", [this](World& w) {
        log.push_back("build");
        w.CreateObject("o").AddComponent<Waker>(log);
    });
    world->SetSceneBuiltHook(
        [this](World& w) { log.push_back("hook sees " + std::to_string(w.ObjectCount()) + " in " + w.sceneName()); });
    world->OpenScene("s");
    world->LoadScene("s");
    Frames(1);
    EXPECT_EQ(log,
              (std::vector<std::string>{"build", "hook sees 1 in s", "Awake", "build", "hook sees 1 in s", "Awake"}));
}

}  // namespace
}  // namespace crisp
