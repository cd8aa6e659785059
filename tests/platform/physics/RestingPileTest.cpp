// A heap that grows without end costs what its live part costs: past the limit of live
// bodies the oldest at rest are fixed where they lie, and come back when anything would
// move them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

constexpr float SIZE = 0.1f;

class RestingPileTest : public test::TestWorld {
protected:
    PhysicsWorld& physics() { return world->System<PhysicsWorld>(); }

    void Floor() {
        Object& o = world->CreateObject("floor");
        Collider::AddBox(o, {8.0f, 1.0f, 8.0f}).center = {0.0f, -0.5f, 0.0f};
    }
    Rigidbody& Box(const glm::vec3& at) {
        Object& o = world->CreateObject("box " + std::to_string(boxes.size()));
        o.localPosition = at;
        Collider::AddBox(o, glm::vec3(SIZE));
        boxes.push_back(&o.AddComponent<Rigidbody>());
        return *boxes.back();
    }
    // `count` boxes dropped in rows, apart from each other, each its own island.
    void Row(int count) {
        for (int i = 0; i < count; ++i) {
            const int column = i % 20;
            const int row = i / 20;
            Box({-2.5f + 0.25f * static_cast<float>(column), SIZE, -2.5f + 0.25f * static_cast<float>(row)});
        }
    }
    std::vector<Rigidbody*> boxes;
};

TEST_F(RestingPileTest, PastTheLimitTheOldestAtRestAreFixedWhereTheyLie) {
    Floor();
    const int count = static_cast<int>(PhysicsWorld::MAX_LIVE_BODIES) + 6;
    Row(count);
    Seconds(4.0f);
    EXPECT_EQ(physics().FixedCount(), 6u);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(boxes[i]->IsSleeping(), true) << i;  // fixed or asleep, all lie still
        EXPECT_NEAR(boxes[i]->gameObject().position().y, SIZE * 0.5f, 0.005f) << i;
    }
    // A fixed box holds up what lands on it, and stays put.
    Rigidbody& oldest = *boxes[0];
    const glm::vec3 kept = oldest.gameObject().position();
    Rigidbody& dropped = Box(kept + glm::vec3(0.0f, 0.5f, 0.0f));
    Seconds(2.0f);
    EXPECT_EQ(oldest.gameObject().position(), kept);
    EXPECT_NEAR(dropped.gameObject().position().y, kept.y + SIZE, 0.01f);
}

TEST_F(RestingPileTest, AFixedBodyComesBackWhenGameCodeMovesOrPushesIt) {
    struct Case {
        const char* name;
        std::function<void(Rigidbody&)> act;
        std::function<bool(Rigidbody&)> moved;
    };
    const std::vector<Case> cases = {
        {"pushed",
         [](Rigidbody& b) {
             b.AddImpulse({0.0f, 2.0f, 0.0f});
         },
         [](Rigidbody& b) { return b.gameObject().position().y > SIZE; }},
        {"given a speed",
         [](Rigidbody& b) {
             b.SetVelocity({0.0f, 2.0f, 0.0f});
         },
         [](Rigidbody& b) { return b.gameObject().position().y > SIZE; }},
        {"moved up", [](Rigidbody& b) { b.gameObject().SetPosition(b.gameObject().position() + glm::vec3(0, 1, 0)); },
         [](Rigidbody& b) { return b.velocity().y < -0.5f; }},  // it falls again
        {"weightless",
         [](Rigidbody& b) {
             b.useGravity = false;
             b.gameObject().SetPosition(b.gameObject().position() + glm::vec3(0, 1, 0));
         },
         [](Rigidbody& b) { return b.gameObject().position().y > 1.0f && !b.IsSleeping(); }},
    };
    for (const Case& c : cases) {
        NewWorld();
        boxes.clear();
        Floor();
        Row(static_cast<int>(PhysicsWorld::MAX_LIVE_BODIES) + 1);
        Seconds(3.0f);
        ASSERT_EQ(physics().FixedCount(), 1u) << c.name;
        c.act(*boxes[0]);
        Seconds(0.1f);
        EXPECT_FALSE(boxes[0]->IsSleeping()) << c.name;  // another lies fixed in its place
        EXPECT_TRUE(c.moved(*boxes[0])) << c.name;
    }
}

// A stack whose bottom goes: what lay on it falls, fixed or asleep, rather than hang there.
TEST_F(RestingPileTest, WhatLayOnABodyThatGoesFalls) {
    Floor();
    const int live = static_cast<int>(PhysicsWorld::MAX_LIVE_BODIES);
    Rigidbody& bottom = Box({3.0f, SIZE * 0.5f, 3.0f});
    Rigidbody& top = Box({3.0f, SIZE * 1.5f, 3.0f});
    Row(live);  // the two are the oldest, and get fixed
    Seconds(3.0f);
    ASSERT_EQ(physics().FixedCount(), 2u);
    world->Destroy(bottom.gameObject());
    Seconds(1.0f);
    EXPECT_NEAR(top.gameObject().position().y, SIZE * 0.5f, 0.005f);

    // Below the limit, the same with a stack that only sleeps.
    NewWorld();
    boxes.clear();
    Floor();
    Rigidbody& under = Box({0.0f, SIZE * 0.5f, 0.0f});
    Rigidbody& over = Box({0.0f, SIZE * 1.5f, 0.0f});
    Seconds(3.0f);
    ASSERT_TRUE(over.IsSleeping());
    ASSERT_EQ(physics().FixedCount(), 0u);
    world->Destroy(under.gameObject());
    Seconds(1.0f);
    EXPECT_NEAR(over.gameObject().position().y, SIZE * 0.5f, 0.005f);
}

// Fixed bodies leave the simulation: what is simulated stays at the limit however many lie
// about, and a body in flight is never fixed.
TEST_F(RestingPileTest, TheLiveCountStaysAtTheLimitAndFlyingBodiesStayLive) {
    Floor();
    Rigidbody& flying = Box({0.0f, 3.0f, 0.0f});
    flying.useGravity = false;
    flying.SetVelocity({0.0f, 0.0f, 0.5f});
    Row(200);
    Seconds(3.0f);
    EXPECT_LE(physics().LiveCount(), PhysicsWorld::MAX_LIVE_BODIES);
    EXPECT_EQ(physics().FixedCount() + PhysicsWorld::MAX_LIVE_BODIES, 201u);
    EXPECT_GT(flying.gameObject().position().z, 1.0f);
}

// What falls off the bottom of the scene stops there, out of everything's way, its object
// kept for game code; moved back up, it falls again.
TEST_F(RestingPileTest, ABodyThatFallsOutOfTheSceneIsFixedBelowItTouchingNothing) {
    Floor();
    Rigidbody& first = Box({6.0f, 1.0f, 0.0f});   // off the floor's edge
    Rigidbody& second = Box({6.0f, 3.0f, 0.0f});  // right above it, through where the first lies
    Box({0.0f, SIZE * 0.5f, 0.0f});               // on the floor: asleep, neither fixed nor fallen
    Seconds(3.0f);
    EXPECT_EQ(physics().FallenCount(), 2u);
    EXPECT_EQ(physics().FixedCount(), 0u);
    EXPECT_EQ(physics().LiveCount(), 0u);
    const glm::vec3 kept = first.gameObject().position();
    EXPECT_LT(kept.y, PhysicsWorld::FALL_LIMIT_Y);
    EXPECT_GT(kept.y, PhysicsWorld::FALL_LIMIT_Y - 1.0f);  // stopped on the way down
    Seconds(2.0f);
    EXPECT_EQ(first.gameObject().position(), kept);
    EXPECT_TRUE(first.IsSleeping());

    // The first one going wakes nothing: the second beside it down there stays put.
    const glm::vec3 beside = second.gameObject().position();
    world->Destroy(first.gameObject());
    Seconds(0.5f);
    EXPECT_EQ(physics().FallenCount(), 1u);
    EXPECT_EQ(physics().LiveCount(), 0u);
    EXPECT_EQ(second.gameObject().position(), beside);

    // Put back on the floor, the second lands there and rests.
    second.gameObject().SetPosition({1.0f, 1.0f, 1.0f});
    Seconds(0.2f);
    EXPECT_EQ(physics().FallenCount(), 0u);
    EXPECT_FALSE(second.IsSleeping());
    Seconds(3.0f);
    EXPECT_NEAR(second.gameObject().position().y, SIZE * 0.5f, 0.005f);
}

}  // namespace
}  // namespace crisp
