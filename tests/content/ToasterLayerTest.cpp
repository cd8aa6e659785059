// The toaster of the gameplay scene: its wiring, where thrown toast lands, and what a
// collection leaves behind.
#include <gtest/gtest.h>

#include <set>

#include "content/breakfast/Toaster.h"
#include "core/ToastLauncher.h"
#include "core/ToastSpawner.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "progress/play/ToastCollector.h"
#include "support/BreakfastWorld.h"

namespace crisp {
namespace {

using namespace content::breakfast;

class ToasterLayerTest : public test::BreakfastWorld {
protected:
    std::vector<ToastCollector*> Toasts() const { return world->FindObjectsOfType<ToastCollector>(); }
    int Named(const std::string& name) const {
        int n = 0;
        for (Object* o : world->RootObjects()) n += o->name() == name;
        return n;
    }
};

TEST_F(ToasterLayerTest, ThrownToastLandsAndComesToRestOnTheTable) {
    OpenBreakfast();
    Frames(1);
    const auto launchers = world->FindObjectsOfType<ToastLauncher>();
    ASSERT_EQ(launchers.size(), 2u);
    int onTable = 0, onToaster = 0;
    const int throws = 40;
    for (int i = 0; i < throws; ++i) {
        launchers[i % 2]->SpawnToast();
        Seconds(6.0f);
        auto toasts = Toasts();
        ASSERT_EQ(toasts.size(), 1u);
        Object& toast = toasts[0]->gameObject();
        // Where it lies in the scene's own frame, whose origin is the toaster's foot.
        const Object* root = world->Find("Breakfast");
        ASSERT_NE(root, nullptr);
        const glm::vec3 p = glm::inverse(root->localToWorld()) * glm::vec4(toast.position(), 1.0f);
        SCOPED_TRACE(testing::Message() << "throw " << i << " at " << p.x << " " << p.y << " " << p.z);
        EXPECT_TRUE(toast.GetComponent<Rigidbody>()->IsAtRest());
        EXPECT_LT(std::abs(p.x), TABLE_SIZE.x * 0.5f);
        EXPECT_LT(std::abs(p.z), TABLE_SIZE.z * 0.5f);
        // Lying flat or standing on an edge, on the table or on top of the toaster.
        const float table = p.y - TABLE_TOP_Y, toaster = table - TOASTER_SIZE.y;
        if (table > 0.0f && table < TOAST_SIZE.y * 0.5f + 0.002f) {
            ++onTable;
        } else if (toaster > 0.0f && toaster < TOAST_SIZE.y * 0.5f + 0.002f) {
            ++onToaster;
        } else {
            ADD_FAILURE() << "neither on the table nor on the toaster";
        }
        world->Destroy(toast);
        Frames(1);
    }
    EXPECT_GE(onTable, throws * 9 / 10);
}

TEST_F(ToasterLayerTest, PerfectThrowsFromBothSlotsAndAGoodTapCollectsThemWithoutTrace) {
    OpenBreakfast();
    Frames(1);
    ToastSpawner* spawner = world->FindObjectOfType<ToastSpawner>();
    ASSERT_TRUE(spawner);
    EXPECT_EQ(spawner->launchers.size(), 2u);
    for (ToastLauncher* l : spawner->launchers) EXPECT_FALSE(l->placeholder->activeSelf());
    PhysicsWorld& physics = world->System<PhysicsWorld>();
    const std::size_t fixtures = physics.BodyCount();  // the table and the toaster
    EXPECT_EQ(fixtures, 2u);

    TapAt(0.5f);
    EXPECT_EQ(Toasts().size(), 2u);
    EXPECT_EQ(physics.BodyCount(), fixtures + 2);
    Seconds(2.0f);
    const int trophies = game->Trophies();
    TapAt(0.4f);
    std::set<std::pair<std::uint32_t, std::uint32_t>>
        effects;  // every effect seen, though a short one may be over already
    for (int frame = 0; frame < 57; ++frame) {
        Frames(1);
        for (Object* o : world->RootObjects()) {
            if (o->name() == "Toast Collect Effect")
                effects.insert({o->handleId().index, o->handleId().generation});
        }
    }
    EXPECT_TRUE(Toasts().empty());
    EXPECT_EQ(game->Trophies(), trophies + 2);
    EXPECT_EQ(physics.BodyCount(), fixtures);
    EXPECT_EQ(effects.size(), 2u);
    Seconds(1.0f);  // the effects play out and remove themselves
    EXPECT_EQ(Named("Toast Collect Effect"), 0);
}

}  // namespace
}  // namespace crisp
