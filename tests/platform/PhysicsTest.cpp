// Rigid bodies, colliders and trigger contacts as the game relies on them.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Time.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

// Records the trigger contacts its object hears.
struct TriggerLog : Component {
    std::vector<std::string> entered;
    void OnTriggerEnter(Collider& other) override { entered.push_back(other.gameObject().name()); }
};

class PhysicsTest : public test::TestWorld {
protected:
    PhysicsWorld& physics() { return world->System<PhysicsWorld>(); }

    // A static slab whose top face is at y = 0.
    Object& Floor(const std::string& name = "floor") {
        Object& o = world->CreateObject(name);
        Collider::AddBox(o, {4.0f, 1.0f, 4.0f}).center = {0.0f, -0.5f, 0.0f};
        return o;
    }
    Rigidbody& Box(const std::string& name, const glm::vec3& at, const glm::vec3& size = glm::vec3(0.1f)) {
        Object& o = world->CreateObject(name);
        o.localPosition = at;
        Collider::AddBox(o, size);
        return o.AddComponent<Rigidbody>();
    }
    Rigidbody& Floating(const glm::vec3& at = {0, 1, 0}) {
        Rigidbody& body = Box("floating", at);
        body.useGravity = false;
        return body;
    }
};

TEST_F(PhysicsTest, DroppedBoxLandsOnStaticBoxAndFallsAsleep) {
    Floor();
    Rigidbody& box = Box("box", {0.3f, 0.5f, -0.2f});
    Seconds(0.2f);
    EXPECT_LT(box.gameObject().position().y, 0.5f);  // falling, and moving its object
    EXPECT_LT(box.velocity().y, 0.0f);
    Seconds(4.0f);
    EXPECT_NEAR(box.gameObject().position().y, 0.05f, 0.005f);
    EXPECT_NEAR(box.gameObject().position().x, 0.3f, 0.005f);
    EXPECT_TRUE(box.IsAtRest());
    EXPECT_TRUE(box.IsSleeping());
}

TEST_F(PhysicsTest, StepsAreFixedFiftiethsOfScaledTimeAndFewPerFrame) {
    struct Case {
        float dt, timeScale;
        int frames;
        std::uint64_t steps;
    } cases[] = {
        {1.0f / 60.0f, 1.0f, 60, 50},                                                  // 1 s
        {1.0f / 60.0f, 0.5f, 60, 25},                                                  // slow motion
        {1.0f / 60.0f, 0.0f, 60, 0},                                                   // paused: nothing moves
        {1.0f / 3.0f, 1.0f, 3, std::uint64_t{3} * PhysicsWorld::MAX_STEPS_PER_FRAME},  // long frames do not catch up
        {0.01f, 1.0f, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << " scale " << c.timeScale);
        NewWorld();
        Rigidbody& box = Box("box", {0, 1, 0});
        Time::SetTimeScale(c.timeScale);
        Frames(c.frames, c.dt);
        Time::SetTimeScale(1.0f);
        EXPECT_EQ(physics().StepCount(), c.steps);
        if (c.steps == 0) {
            EXPECT_EQ(box.gameObject().position().y, 1.0f);
        }
    }
}

TEST_F(PhysicsTest, ImpulsesChangeVelocityByImpulseOverMass) {
    Rigidbody& body = Floating();
    body.mass = 2.0f;
    Frames(2);  // the new mass applies at the next step
    body.AddImpulse({0.0f, 0.0f, 3.0f});
    EXPECT_NEAR(body.velocity().z, 1.5f, 1e-5f);
    // Along the object's own axes: turned a quarter about Y, its right is world -Z.
    body.SetVelocity(glm::vec3(0.0f));
    body.gameObject().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    body.AddRelativeImpulse({4.0f, 2.0f, 0.0f});
    EXPECT_NEAR(body.velocity().x, 0.0f, 1e-5f);
    EXPECT_NEAR(body.velocity().y, 1.0f, 1e-5f);
    EXPECT_NEAR(body.velocity().z, -2.0f, 1e-5f);
    Seconds(1.0f);
    EXPECT_NEAR(body.gameObject().position().y, 2.0f, 0.03f);  // 1 m/s for 1 s, no gravity
}

TEST_F(PhysicsTest, DragSlowsByOneOverOnePlusDragTimesStep) {
    for (float drag : {0.0f, 1.0f, 5.0f}) {
        SCOPED_TRACE(drag);
        NewWorld();
        Rigidbody& body = Floating();
        body.drag = drag;
        body.SetVelocity({2.0f, 0.0f, 0.0f});
        Frames(60);  // 50 steps
        const float kept = std::pow(1.0f / (1.0f + drag * PhysicsWorld::FIXED_STEP), 50.0f);
        EXPECT_NEAR(body.velocity().x, 2.0f * kept, 0.02f);
    }
}

TEST_F(PhysicsTest, TriggerReportsEnteringOnceToBothSidesAndPushesNothing) {
    Object& zone = world->CreateObject("zone");
    zone.localPosition = {0.0f, 0.5f, 0.0f};
    Collider::AddBox(zone, {1.0f, 0.2f, 1.0f}, true);
    auto& zoneLog = zone.AddComponent<TriggerLog>();
    Rigidbody& ball = Box("ball", {0.0f, 1.0f, 0.0f});
    auto& ballLog = ball.gameObject().AddComponent<TriggerLog>();
    Seconds(1.5f);  // falls through the zone and on
    EXPECT_EQ(zoneLog.entered, std::vector<std::string>{"ball"});
    EXPECT_EQ(ballLog.entered, std::vector<std::string>{"zone"});
    EXPECT_LT(ball.gameObject().position().y, -1.0f);
}

TEST_F(PhysicsTest, ABodyWhoseColliderIsOffFallsThroughAndKeepsItsSpeedWhenItComesBack) {
    Floor();
    Rigidbody& box = Box("box", {0.0f, 0.3f, 0.0f});
    Collider& collider = *box.GetComponent<Collider>();
    box.SetVelocity({1.0f, 0.0f, 0.0f});
    collider.SetEnabled(false);
    EXPECT_NEAR(box.velocity().x, 1.0f, 1e-6f);  // the body is rebuilt, its motion kept
    Seconds(0.5f);
    EXPECT_LT(box.gameObject().position().y, -0.5f);  // through the floor
    const glm::vec3 v = box.velocity();
    collider.SetEnabled(true);
    EXPECT_EQ(box.velocity(), v);
}

TEST_F(PhysicsTest, BodiesGoWithTheirObjectsAndWhenDisabled) {
    Floor();
    Rigidbody& a = Box("a", {0, 1, 0});
    Rigidbody& b = Box("b", {1, 1, 0});
    Rigidbody& c = Box("c", {-1, 1, 0});
    Frames(1);
    EXPECT_EQ(physics().BodyCount(), 4u);
    world->Destroy(a.gameObject());
    EXPECT_EQ(physics().BodyCount(), 4u);  // destroys wait for the end of the frame
    Frames(1);
    EXPECT_EQ(physics().BodyCount(), 3u);
    b.gameObject().SetActive(false);
    EXPECT_EQ(physics().BodyCount(), 2u);
    EXPECT_FALSE(b.HasBody());
    const float heldAt = b.gameObject().position().y;
    Frames(30);
    EXPECT_EQ(b.gameObject().position().y, heldAt);
    // A body without a rigid body left is a static collider; without either it is gone.
    c.SetEnabled(false);
    EXPECT_EQ(physics().BodyCount(), 2u);
    const float cAt = c.gameObject().position().y;
    Frames(30);
    EXPECT_EQ(c.gameObject().position().y, cAt);
    c.GetComponent<Collider>()->SetEnabled(false);
    EXPECT_EQ(physics().BodyCount(), 1u);
    b.gameObject().SetActive(true);  // back where it was, simulated again
    EXPECT_EQ(physics().BodyCount(), 2u);
    Frames(30);
    EXPECT_LT(b.gameObject().position().y, heldAt);
    world.reset();  // a world going down takes its bodies with it
}

TEST_F(PhysicsTest, StaticCollidersFollowTheirObjectsWhenGameCodeMovesThem) {
    Object& floor = Floor();
    Frames(1);
    floor.localPosition.y = 1.0f;  // the floor's top is now at y = 1
    Rigidbody& box = Box("box", {0.0f, 1.5f, 0.0f});
    Seconds(2.0f);
    EXPECT_NEAR(box.gameObject().position().y, 1.05f, 0.005f);
    // Teleporting a body moves it; the simulation carries on from there.
    box.gameObject().localPosition = {3.0f, 3.0f, 0.0f};  // beside the floor
    Seconds(1.0f);
    EXPECT_LT(box.gameObject().position().y, 0.0f);
}

}  // namespace
}  // namespace crisp
