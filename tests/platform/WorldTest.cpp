// The frame, components, routines and scenes as the game relies on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/event/Event.h"
#include "platform/scene/World.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

std::vector<std::string> journal;

class Recorder : public Component {
public:
    explicit Recorder(std::string tag) : tag(std::move(tag)) {}
    std::string tag;
    void Awake() override { journal.push_back(tag + ".Awake"); }
    void OnEnable() override { journal.push_back(tag + ".OnEnable"); }
    void Start() override { journal.push_back(tag + ".Start"); }
    void Update() override { journal.push_back(tag + ".Update"); }
    void LateUpdate() override { journal.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { journal.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(tag + ".OnDestroy"); }
};

class WorldTest : public test::TestWorld {
protected:
    WorldTest() { journal.clear(); }
};

TEST_F(WorldTest, SceneBuildWakesEveryComponentBeforeAnyStart) {
    world->RegisterScene("s", [](World& w) {
        w.CreateObject("a").AddComponent<Recorder>("a");
        w.CreateObject("b").AddComponent<Recorder>("b");
    });
    world->OpenScene("s");
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    journal.clear();
    Frames(1);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(WorldTest, ObjectMadeDuringAFrameStartsInTheNext) {
    struct Spawner : Component {
        void Update() override {
            if (time().frameCount == 1)
                gameObject().world().CreateObject("late").AddComponent<Recorder>("late");
        }
    };
    world->CreateObject("s").AddComponent<Spawner>();
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    journal.clear();
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"late.Start", "late.Update", "late.LateUpdate"}));
}

// The frame calls only the components whose class has an Update or a LateUpdate, one
// inherited from a base between it and Component too, in the order they were made, and a
// component waiting to start (its object inactive) starts once it is live, in its turn.
TEST_F(WorldTest, EachPassCallsItsComponentsInTheOrderTheyWereMade) {
    struct StartsOnly : Component {
        std::string tag;
        explicit StartsOnly(std::string t) : tag(std::move(t)) {}
        void Start() override { journal.push_back(tag + ".Start"); }
    };
    struct LateOnly : Component {
        void LateUpdate() override { journal.push_back("late.LateUpdate"); }
    };
    struct Inherits : Recorder {
        Inherits() : Recorder("inherits") {}
    };
    world->CreateObject("a").AddComponent<Recorder>("a");
    world->CreateObject("s").AddComponent<StartsOnly>("s");
    world->CreateObject("l").AddComponent<LateOnly>();
    Object& sleeping = world->CreateObject("w");
    sleeping.SetActive(false);
    sleeping.AddComponent<StartsOnly>("w");
    world->CreateObject("i").AddComponent<Inherits>();
    journal.clear();
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "s.Start", "inherits.Start", "a.Update", "inherits.Update",
                                                 "a.LateUpdate", "late.LateUpdate", "inherits.LateUpdate"}));
    journal.clear();
    sleeping.SetActive(true);
    world->CreateObject("n").AddComponent<StartsOnly>("n");
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"w.Start", "n.Start", "a.Update", "inherits.Update", "a.LateUpdate",
                                                 "late.LateUpdate", "inherits.LateUpdate"}));
}

TEST_F(WorldTest, DestroyIsDeferredAndHandlesReadEmptyAfter) {
    Object& o = world->CreateObject("o");
    Recorder& r = o.AddComponent<Recorder>("o");
    Handle<Recorder> handle(&r);
    Handle<Object> objectHandle(&o);
    Frames(1);
    journal.clear();
    world->Destroy(o);
    EXPECT_TRUE(handle);
    EXPECT_EQ(world->FindObjectOfType<Recorder>(), &r);  // still found until the frame ends
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"o.Update", "o.LateUpdate", "o.OnDisable", "o.OnDestroy"}));
    EXPECT_FALSE(handle);
    EXPECT_FALSE(objectHandle);
    EXPECT_EQ(world->FindObjectOfType<Recorder>(), nullptr);
}

TEST_F(WorldTest, InactiveObjectsWakeWhenActivated) {
    Object* o = nullptr;
    {
        World::Batch batch(*world);
        o = &world->CreateObject("o");
        o->AddComponent<Recorder>("o");
        o->SetActive(false);
    }
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(world->FindObjectOfType<Recorder>(), nullptr);
    o->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"o.Awake", "o.OnEnable"}));
    journal.clear();
    o->SetActive(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"o.OnDisable"}));
}

// Routines.
class Waiter : public Component {
public:
    std::vector<std::string> log;
    Routine Co(std::string tag, float seconds) {
        log.push_back(tag + " begin@" + std::to_string(time().frameCount));
        co_await WaitSeconds{seconds};
        log.push_back(tag + " end@" + std::to_string(time().frameCount));
    }
    Routine CoReal(float seconds) {
        co_await WaitRealSeconds{seconds};
        log.push_back("real end@" + std::to_string(time().frameCount));
    }
    Routine CoFrames() {
        co_await NextFrame{};
        log.push_back("frame end@" + std::to_string(time().frameCount));
    }
    // A wait begun in the routine pass, by a routine that pass resumed.
    Routine CoTwice() {
        co_await WaitSeconds{0.0f};
        log.push_back("twice first@" + std::to_string(time().frameCount));
        co_await WaitRealSeconds{0.0f};
        log.push_back("twice second@" + std::to_string(time().frameCount));
    }
};

TEST_F(WorldTest, WaitsNeverEndInTheFrameTheyBegan) {
    Waiter& w = world->CreateObject("w").AddComponent<Waiter>();
    Frames(1);
    w.StartRoutine(w.Co("zero", 0.0f));
    w.StartRoutine(w.CoFrames());
    EXPECT_EQ(w.log, (std::vector<std::string>{"zero begin@1"}));
    Frames(1);
    EXPECT_EQ(w.log, (std::vector<std::string>{"zero begin@1", "zero end@2", "frame end@2"}));
}

// The routine pass of the frame a wait began in comes after Update: even that pass must not
// end a wait of 0 seconds begun in Update, nor one begun by a routine it resumed.
TEST_F(WorldTest, WaitsBegunInUpdateOrInTheRoutinePassNeverEndInThatFrame) {
    struct Starter : Waiter {
        void Update() override {
            if (time().frameCount != 2)
                return;
            StartRoutine(Co("scaled", 0.0f));
            StartRoutine(CoReal(0.0f));
            StartRoutine(CoFrames());
            StartRoutine(CoTwice());
        }
    };
    Starter& w = world->CreateObject("w").AddComponent<Starter>();
    Frames(2);
    EXPECT_EQ(w.log, (std::vector<std::string>{"scaled begin@2"}));
    Frames(1);
    EXPECT_EQ(w.log, (std::vector<std::string>{"scaled begin@2", "scaled end@3", "real end@3", "frame end@3",
                                               "twice first@3"}));
    Frames(1);
    EXPECT_EQ(w.log.back(), "twice second@4");
}

TEST_F(WorldTest, ScaledWaitsHoldAtTimeScaleZeroRealWaitsDoNot) {
    Waiter& w = world->CreateObject("w").AddComponent<Waiter>();
    Frames(1);
    Time::SetTimeScale(0.0f);
    w.StartRoutine(w.Co("scaled", 0.5f));
    w.StartRoutine(w.CoReal(0.5f));
    Frames(120);
    EXPECT_EQ(w.log, (std::vector<std::string>{"scaled begin@1", "real end@31"}));
    Time::SetTimeScale(1.0f);
    Frames(30);
    EXPECT_EQ(w.log.back(), "scaled end@151");
}

TEST_F(WorldTest, HalfSecondAtSixtyFramesIsThirtyFrames) {
    Waiter& w = world->CreateObject("w").AddComponent<Waiter>();
    w.StartRoutine(w.Co("t", 0.5f));  // before the first frame: frame 0
    Frames(30);
    EXPECT_EQ(w.log.back(), "t end@30");
}

TEST_F(WorldTest, RoutinesEndWithTheirComponentAndCanBeStopped) {
    Object& o = world->CreateObject("w");
    Waiter& w = o.AddComponent<Waiter>();
    RoutineHandle a = w.StartRoutine(w.Co("a", 0.1f));
    w.StartRoutine(w.Co("b", 0.1f));
    EXPECT_TRUE(a.Running());
    w.StopRoutine(a);
    EXPECT_FALSE(a.Running());
    o.SetActive(false);
    o.SetActive(true);
    Frames(20);
    EXPECT_EQ(w.log, (std::vector<std::string>{"a begin@0", "b begin@0"}));
    RoutineHandle c = w.StartRoutine(w.Co("c", 0.1f));
    world->Destroy(o);
    Frames(1);
    EXPECT_FALSE(c.Running());
    EXPECT_EQ(world->routines().Count(), 0u);
}

// Events.
class Listener : public Component {
public:
    std::vector<int> got;
    void OnValue(int v) { got.push_back(v); }
    void Other(int v) { got.push_back(-v); }
};

TEST_F(WorldTest, EventRaisesOverASnapshotAndRemovesTheLatestMatch) {
    Event<int> e;
    Listener& l = world->CreateObject("l").AddComponent<Listener>();
    e.Add(&l, &Listener::OnValue);
    e.Add(&l, &Listener::Other);
    e.Add(&l, &Listener::OnValue);
    e.Remove(&l, &Listener::OnValue);  // takes the third, not the first
    e.Raise(1);
    EXPECT_EQ(l.got, (std::vector<int>{1, -1}));
    // A handler added during a raise is called from the next raise on.
    int calls = 0;
    Event<> plain;
    plain.Add(&calls, [&] {
        ++calls;
        plain.Add(&plain, [&] { calls += 100; });
    });
    plain.Raise();
    EXPECT_EQ(calls, 1);
    auto snapshot = e.Take();
    e.Remove(&l, &Listener::OnValue);
    e.Remove(&l, &Listener::Other);
    l.got.clear();
    snapshot.Invoke(2);
    EXPECT_EQ(l.got, (std::vector<int>{2, -2}));
    e.Raise(3);
    EXPECT_EQ(l.got, (std::vector<int>{2, -2}));
    e.Remove(&l, &Listener::Other);  // not there: nothing happens
    EXPECT_EQ(e.Count(), 1u);        // its own empty handler
}

TEST_F(WorldTest, HandlersOfDestroyedOwnersAreSkipped) {
    // Notes what it hears without touching its own fields, so a call on a destroyed one
    // shows in the journal instead of reading freed memory.
    struct Ear : Component {
        void OnValue(int v) { journal.push_back("ear " + std::to_string(v)); }
    };
    Event<int> e;
    Object& gone = world->CreateObject("gone");
    Ear& ear = gone.AddComponent<Ear>();
    Listener& kept = world->CreateObject("kept").AddComponent<Listener>();
    e.Add(&ear, &Ear::OnValue);
    e.Add(&ear, &journal, [](int v) { journal.push_back("tagged " + std::to_string(v)); });
    e.Add(&kept, &Listener::OnValue);
    world->Destroy(gone);
    e.Raise(1);  // the destroy waits for the end of the frame: still heard
    auto before = e.Take();
    Frames(1);
    e.Raise(2);
    before.Invoke(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"ear 1", "tagged 1"}));
    EXPECT_EQ(kept.got, (std::vector<int>{1, 2, 3}));
}

// Scenes.
TEST_F(WorldTest, SceneLoadsAtTheEndOfTheFrameAndSurvivorsStay) {
    world->RegisterScene("one", [](World& w) { w.CreateObject("one").AddComponent<Recorder>("one"); });
    world->RegisterScene("two", [](World& w) { w.CreateObject("two").AddComponent<Recorder>("two"); });
    world->OpenScene("one");
    Object& keeper = world->CreateObject("keeper");
    keeper.AddComponent<Recorder>("keeper");
    world->DontDestroyOnLoad(keeper);
    Frames(1);
    journal.clear();
    world->LoadScene("two");
    EXPECT_NE(world->Find("one"), nullptr);
    Frames(1);
    EXPECT_EQ(world->Find("one"), nullptr);
    EXPECT_NE(world->Find("two"), nullptr);
    EXPECT_NE(world->Find("keeper"), nullptr);
    EXPECT_EQ(world->sceneName(), "two");
    world->LoadScene("nowhere");
    EXPECT_TRUE(log.Contains("Scene 'nowhere' couldn't be loaded because it is not one of the game's scenes"));
    auto op = world->LoadSceneAsync("one");
    Frames(1);
    EXPECT_FALSE(op->isDone);
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_NE(world->Find("one"), nullptr);
}

TEST_F(WorldTest, FrameTimeIsCappedAndScaled) {
    Time::SetTimeScale(0.5f);
    Frames(1, 2.0f);
    EXPECT_FLOAT_EQ(world->time().unscaledDeltaTime, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(world->time().deltaTime, 1.0f / 6.0f);
}

}  // namespace
}  // namespace crisp
