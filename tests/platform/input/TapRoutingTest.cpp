// A press goes to the topmost control under it, or else to the scene's tap control; keys go
// straight to the tap and pause controls; drags begin once the pointer has moved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/PauseControl.h"
#include "platform/input/Swipe.h"
#include "platform/input/TapControl.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DragTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

class TapRoutingTest : public test::TestWorld {
protected:
    std::vector<std::string> heard;

    TapRoutingTest() {
        TapControl& tap = world->CreateObject("Tap").AddComponent<TapControl>();
        tap.OnTap.Add(this, [this] { heard.push_back("tap"); });
    }

    Object& MakeCanvas(const std::string& name, int order = 0) {
        Object& o = world->CreateObject(name);
        o.AddComponent<Canvas>().sortingOrder = order;
        return o;
    }
    // A button of 200 x 200 reference pixels centred at `centre`.
    Button& MakeButton(Object& parent, const std::string& name, glm::vec2 centre) {
        Object& o = world->CreateObject(name, &parent);
        o.AddComponent<RectTransform>(glm::vec2(0.0f), glm::vec2(200.0f), centre - glm::vec2(100.0f));
        Button& b = o.AddComponent<Button>();
        b.OnClick.Add(this, [this, name] { heard.push_back(name); });
        return b;
    }
    std::vector<std::string> PressAt(glm::vec2 p) {
        heard.clear();
        Input::PressAt(*world, p);
        Frames(1);
        return heard;
    }
    using Heard = std::vector<std::string>;
};

TEST_F(TapRoutingTest, APressGoesToTheButtonUnderItOrElseToTheTapControl) {
    Object& hud = MakeCanvas("HUD");
    MakeButton(hud, "pause", {900, 150});
    EXPECT_EQ(PressAt({900, 150}), Heard{"pause"});
    EXPECT_EQ(PressAt({999, 249}), Heard{"pause"});  // last pixel inside
    EXPECT_EQ(PressAt({1000, 150}), Heard{"tap"});   // just outside
    EXPECT_EQ(PressAt({540, 960}), Heard{"tap"});
}

TEST_F(TapRoutingTest, ThePressGoesToTheTopmostButtonOnly) {
    Object& low = MakeCanvas("low", 0);
    Object& high = MakeCanvas("high", 5);
    MakeButton(high, "front canvas", {500, 500});
    MakeButton(low, "back canvas", {500, 500});
    Button& under = MakeButton(low, "earlier sibling", {300, 300});
    Object& cover = world->CreateObject("later sibling", &low);
    cover.AddComponent<RectTransform>(glm::vec2(0.0f), glm::vec2(200.0f), glm::vec2(250.0f));
    cover.AddComponent<Button>().OnClick.Add(this, [this] { heard.push_back("later sibling"); });

    EXPECT_EQ(PressAt({500, 500}), Heard{"front canvas"});
    EXPECT_EQ(PressAt({300, 300}), Heard{"later sibling"});
    EXPECT_EQ(PressAt({210, 210}), Heard{"earlier sibling"});  // outside the cover
    (void)under;
}

TEST_F(TapRoutingTest, HiddenDisabledAndInertThingsAreTreatedAsTheyShouldBe) {
    struct Case {
        const char* name;
        void (*change)(Object& canvas, Button& button);
        Heard expected;
    };
    const Case cases[] = {
        {"as built", [](Object&, Button&) {}, {"button"}},
        {"button's object inactive", [](Object&, Button& b) { b.gameObject().SetActive(false); }, {"tap"}},
        {"button disabled", [](Object&, Button& b) { b.SetEnabled(false); }, {"tap"}},
        {"canvas disabled", [](Object& c, Button&) { c.GetComponent<Canvas>()->SetEnabled(false); }, {"tap"}},
        {"canvas inactive", [](Object& c, Button&) { c.SetActive(false); }, {"tap"}},
        {"not interactable: takes the press, does nothing", [](Object&, Button& b) { b.interactable = false; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object& canvas = MakeCanvas("canvas");
        Button& button = MakeButton(canvas, "button", {540, 960});
        c.change(canvas, button);
        EXPECT_EQ(PressAt({540, 960}), c.expected);
        world->Destroy(canvas);
        Frames(1);
    }
}

TEST_F(TapRoutingTest, ABlockingImageStopsPressesFromTappingTheScene) {
    Object& canvas = MakeCanvas("canvas");
    Object& panel = world->CreateObject("panel", &canvas);
    panel.AddComponent<RectTransform>().SetStretched(100.0f);
    Image& image = panel.AddComponent<Image>();
    EXPECT_EQ(PressAt({540, 960}), Heard{"tap"});  // images let presses through by default
    image.blocksPointer = true;
    EXPECT_EQ(PressAt({540, 960}), Heard{});
    EXPECT_EQ(PressAt({50, 960}), Heard{"tap"});  // outside the panel
    MakeButton(panel, "restart", {540, 960});
    EXPECT_EQ(PressAt({540, 960}), Heard{"restart"});
}

TEST_F(TapRoutingTest, AButtonClicksWhenReleasedOnItNotWhenDraggedOff) {
    Object& canvas = MakeCanvas("canvas");
    Button& button = MakeButton(canvas, "button", {540, 960});
    Input::PointerDown(*world, {540, 960});
    Frames(1);
    EXPECT_TRUE(button.pressed());
    EXPECT_EQ(heard, Heard{});
    Input::PointerMove(*world, {540, 1300});
    Input::PointerUp(*world, {540, 1300});
    Frames(1);
    EXPECT_FALSE(button.pressed());
    EXPECT_EQ(heard, Heard{});
}

TEST_F(TapRoutingTest, PressesAreHitTestedInScreenPixelsOfASmallerWindow) {
    world->System<Screen>().size = {540, 960};
    Object& hud = MakeCanvas("HUD");
    MakeButton(hud, "pause", {900, 150});  // reference pixels: (450, 75) on this screen
    EXPECT_EQ(PressAt({450, 75}), Heard{"pause"});
    EXPECT_EQ(PressAt({900, 150}), Heard{"tap"});
}

TEST_F(TapRoutingTest, KeysGoToTheTapAndPauseControls) {
    Object& canvas = MakeCanvas("canvas");
    Object& full = world->CreateObject("full-screen button", &canvas);
    full.AddComponent<RectTransform>().SetStretched();
    full.AddComponent<Button>();
    PauseControl& pause = world->CreateObject("Pause").AddComponent<PauseControl>();
    pause.OnPause.Add(this, [this] { heard.push_back("pause"); });
    Input::Tap(*world);
    Input::Pause(*world);
    Frames(1);
    EXPECT_EQ(heard, (Heard{"tap", "pause"}));

    // The last active one takes it; none at all is fine.
    TapControl& second = world->CreateObject("Tap 2").AddComponent<TapControl>();
    second.OnTap.Add(this, [this] { heard.push_back("second tap"); });
    heard.clear();
    Input::Tap(*world);
    Frames(1);
    EXPECT_EQ(heard, Heard{"second tap"});
    second.SetEnabled(false);
    pause.gameObject().SetActive(false);
    heard.clear();
    Input::Tap(*world);
    Input::Pause(*world);
    Frames(1);
    EXPECT_EQ(heard, Heard{"tap"});
}

TEST_F(TapRoutingTest, DragsBeginPastTheThresholdAndDoNotSwallowTheTap) {
    Object& canvas = MakeCanvas("canvas");
    Object& area = world->CreateObject("drag area", &canvas);
    area.AddComponent<RectTransform>().SetStretched();
    DragTrigger& drag = area.AddComponent<DragTrigger>();
    std::vector<glm::vec2> deltas;
    drag.OnBeginDrag.Add(this, [this](PointerEvent) { heard.push_back("begin"); });
    drag.OnDrag.Add(this, [&deltas](PointerEvent e) { deltas.push_back(e.delta); });
    drag.OnEndDrag.Add(this, [this](PointerEvent) { heard.push_back("end"); });

    Input::PointerDown(*world, {500, 500});
    Frames(1);
    EXPECT_EQ(heard, Heard{"tap"});
    Input::PointerMove(*world, {505, 500});  // within the threshold
    Frames(1);
    EXPECT_FALSE(drag.dragging());
    Input::PointerMove(*world, {530, 500});
    Frames(1);
    EXPECT_TRUE(drag.dragging());
    Frames(1);  // no movement, no drag event
    Input::PointerMove(*world, {540, 490});
    Input::PointerMove(*world, {560, 480});  // two moves in one frame: one drag event
    Frames(1);
    Input::PointerUp(*world, {560, 480});
    Frames(1);
    EXPECT_EQ(heard, (Heard{"tap", "begin", "end"}));
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_EQ(deltas[0], glm::vec2(30, 0));
    EXPECT_EQ(deltas[1], glm::vec2(30, -20));
    EXPECT_EQ(Input::PointerPosition(*world), glm::vec2(560, 480));
    EXPECT_FALSE(Input::PointerHeld(*world));
}

TEST_F(TapRoutingTest, ASliderTakesThePressAndFollowsThePointer) {
    Object& canvas = MakeCanvas("canvas");
    Object& o = world->CreateObject("volume", &canvas);
    o.AddComponent<RectTransform>(glm::vec2(0.5f), glm::vec2(800, 80));  // x from 140 to 940
    Slider& slider = o.AddComponent<Slider>();
    std::vector<float> values;
    slider.OnValueChanged.Add(this, [&values](float v) { values.push_back(v); });
    Input::PointerDown(*world, {340, 960});
    Input::PointerMove(*world, {1200, 960});  // past the end
    Input::PointerUp(*world, {1200, 960});
    Frames(1);
    EXPECT_EQ(heard, Heard{});
    EXPECT_EQ(values, (std::vector<float>{0.25f, 1.0f}));
}

TEST_F(TapRoutingTest, AQuickLongStrokeOnNothingIsASwipeAndNotOnAControl) {
    Object& canvas = MakeCanvas("canvas");
    Object& o = world->CreateObject("volume", &canvas);
    o.AddComponent<RectTransform>(glm::vec2(0.5f), glm::vec2(800, 80));  // y from 920 to 1000
    o.AddComponent<Slider>();
    std::vector<SwipeDirection> swipes;
    SwipeDetector::OnSwipe().Add(this, [&swipes](SwipeDirection d) { swipes.push_back(d); });
    auto stroke = [&](glm::vec2 from, glm::vec2 to, int frames) {
        Input::PointerDown(*world, from);
        Frames(1);
        for (int i = 1; i <= frames; ++i) {
            Input::PointerMove(*world, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
            Frames(1);
        }
        Input::PointerUp(*world, to);
        Frames(1);
    };
    stroke({800, 400}, {300, 420}, 3);    // quick and long, leftwards
    stroke({300, 400}, {800, 400}, 60);   // a second long: a slow drag, no swipe
    stroke({800, 960}, {200, 960}, 3);    // on the slider: it is the slider's
    stroke({500, 1400}, {530, 1400}, 1);  // a tap that wobbled
    SwipeDetector::OnSwipe().Remove(this);
    EXPECT_EQ(swipes, std::vector<SwipeDirection>{SwipeDirection::Left});
}

TEST_F(TapRoutingTest, ADragTriggerThatHoldsTapsTapsOnReleaseOnlyWhenItDidNotDrag) {
    Object& canvas = MakeCanvas("canvas");
    Object& area = world->CreateObject("look around", &canvas);
    area.AddComponent<RectTransform>().SetStretched();
    DragTrigger& drag = area.AddComponent<DragTrigger>();
    drag.holdsTaps = true;
    Input::PointerDown(*world, {500, 500});
    Frames(1);
    EXPECT_EQ(heard, Heard{}) << "the tap came before the release";
    Input::PointerUp(*world, {502, 500});
    Frames(1);
    EXPECT_EQ(heard, Heard{"tap"});
    heard.clear();
    Input::PointerDown(*world, {500, 500});
    Frames(1);
    Input::PointerMove(*world, {600, 500});
    Frames(1);
    EXPECT_TRUE(drag.dragging());
    Input::PointerUp(*world, {600, 500});
    Frames(1);
    EXPECT_EQ(heard, Heard{}) << "a drag tapped";
}

}  // namespace
}  // namespace crisp
