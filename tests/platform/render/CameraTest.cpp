// Which camera draws, and where it puts things on the screen.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/render/Camera.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

class CameraTest : public test::TestWorld {};

TEST_F(CameraTest, TheEnabledCameraWithTheHighestDepthDraws) {
    struct Case {
        const char* name;
        float depths[3];
        bool enabled[3];
        bool active[3];
        int drawing;  // index, -1 for none
    };
    const Case cases[] = {
        {"highest depth wins", {0, 2, 1}, {true, true, true}, {true, true, true}, 1},
        {"disabled camera is passed over", {0, 2, 1}, {true, false, true}, {true, true, true}, 2},
        {"inactive object is passed over", {0, 2, 1}, {true, true, true}, {true, false, false}, 0},
        {"a tie goes to the first made", {1, 1, 0}, {true, true, true}, {true, true, true}, 0},
        {"negative depths still count", {-3, -1, -2}, {true, true, true}, {true, true, true}, 1},
        {"none enabled draws nothing", {0, 1, 2}, {false, false, false}, {true, true, true}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Camera* cams[3];
        for (int i = 0; i < 3; ++i) {
            Object& o = w.CreateObject("cam");
            cams[i] = &o.AddComponent<Camera>();
            cams[i]->depth = c.depths[i];
            cams[i]->SetEnabled(c.enabled[i]);
            o.SetActive(c.active[i]);
        }
        EXPECT_EQ(Camera::Main(w), c.drawing < 0 ? nullptr : cams[c.drawing]);
    }
}

TEST_F(CameraTest, SwitchingCamerasAtRunTimeChangesWhichDraws) {
    Camera& game = world->CreateObject("game").AddComponent<Camera>();
    Camera& intro = world->CreateObject("intro").AddComponent<Camera>();
    intro.depth = 1;
    EXPECT_EQ(Camera::Main(*world), &intro);
    intro.SetEnabled(false);
    EXPECT_EQ(Camera::Main(*world), &game);
}

TEST_F(CameraTest, LooksAlongForwardWithXToTheRightAndYUp) {
    Object& o = world->CreateObject("cam");
    Camera& cam = o.AddComponent<Camera>();
    o.localPosition = {1, 2, 3};
    // Yawed a quarter turn: forward is now +X, right is -Z.
    o.localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    glm::vec2 screen(1080, 1920);
    glm::vec3 ahead = cam.WorldToScreenPoint({6, 2, 3}, screen);
    EXPECT_NEAR(ahead.x, 540.0f, 0.01f);
    EXPECT_NEAR(ahead.y, 960.0f, 0.01f);
    EXPECT_NEAR(ahead.z, 5.0f, 1e-4f);
    glm::vec3 right = cam.WorldToScreenPoint({6, 2, 2}, screen);
    EXPECT_GT(right.x, 540.0f);
    glm::vec3 above = cam.WorldToScreenPoint({6, 3, 3}, screen);
    EXPECT_LT(above.y, 960.0f);
    EXPECT_LT(cam.WorldToScreenPoint({-4, 2, 3}, screen).z, 0.0f);
}

}  // namespace
}  // namespace crisp
