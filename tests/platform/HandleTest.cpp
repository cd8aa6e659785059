// Handles: right for every component, empty once the target is gone, loud when called empty.
#include <gtest/gtest.h>

#include <string>

#include "platform/object/Handle.h"
#include "platform/scene/World.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

// An interface a component implements besides being a component: its Component base is not
// at the start of the object.
class Scorer {
public:
    virtual ~Scorer() = default;
    virtual int Score() const = 0;
};

class Dial : public Scorer, public Component {
public:
    explicit Dial(int value) : value(value) {}
    int Score() const override { return value; }
    int value;
};

class HandleTest : public test::TestWorld {};

TEST_F(HandleTest, AComponentWithASecondBaseComesBackAtItsOwnAddressAndReadsEmptyOnceDestroyed) {
    Object& o = world->CreateObject("dial");
    Dial& dial = o.AddComponent<Dial>(7);
    ASSERT_NE(static_cast<void*>(static_cast<Component*>(&dial)), static_cast<void*>(&dial));
    Handle<Dial> handle(&dial);
    Handle<Component> asComponent(handle);
    Handle<Object> object(&o);
    EXPECT_EQ(handle.get(), &dial);
    EXPECT_EQ(&*handle, &dial);
    EXPECT_EQ(handle->Score(), 7);
    EXPECT_EQ(asComponent.get(), static_cast<Component*>(&dial));
    EXPECT_EQ(object.get(), &o);
    EXPECT_EQ(o.GetComponent<Dial>(), &dial);

    world->Destroy(o);
    EXPECT_EQ(handle.get(), &dial);  // destroys wait for the end of the frame
    Frames(1);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(asComponent);
    EXPECT_FALSE(object);
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(asComponent.get(), nullptr);
    EXPECT_EQ(object.get(), nullptr);

    // The freed slots go to newcomers; the old handles still find nothing.
    Dial& next = world->CreateObject("next").AddComponent<Dial>(8);
    EXPECT_EQ(Handle<Dial>(&next)->Score(), 8);
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_FALSE(handle == Handle<Dial>(&next));
}

// A call through an empty handle aborts in every build, naming the handle's type.
TEST_F(HandleTest, ACallThroughAnEmptyHandleAbortsNamingItsType) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Object& o = world->CreateObject("dial");
    Handle<Dial> destroyed(&o.AddComponent<Dial>(1));
    world->Destroy(o);
    Frames(1);
    ASSERT_FALSE(destroyed);
    const Handle<Dial> never;
    EXPECT_EQ(never.get(), nullptr);  // asking never fails
    EXPECT_DEATH(destroyed->Score(), "Call through an empty Handle<crisp::.*Dial>");
    EXPECT_DEATH((*never).Score(), "Call through an empty Handle<crisp::.*Dial>");
    EXPECT_DEATH(Handle<Object>()->SetActive(false), "Call through an empty Handle<crisp::Object>");
}

}  // namespace
}  // namespace crisp
