// Sliders and toggles call their listeners when, and only when, their value changes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

class SliderToggleTest : public test::TestWorld {
protected:
    Object& canvas = world->CreateObject("Canvas");
    SliderToggleTest() { canvas.AddComponent<Canvas>(); }
};

TEST_F(SliderToggleTest, SliderCallsItsListenersOnlyForADifferentValue) {
    Slider& slider = world->CreateObject("slider", &canvas).AddComponent<Slider>();
    std::vector<float> heard;
    int tag;
    slider.OnValueChanged.Add(&tag, [&](float v) { heard.push_back(v); });

    struct Step {
        const char* name;
        float set;
        bool notify;
        float value;
        std::vector<float> heard;
    };
    const Step steps[] = {
        {"a new value", 0.4f, true, 0.4f, {0.4f}},
        {"the same value again", 0.4f, true, 0.4f, {}},
        {"above the range, clamped", 3.0f, true, 1.0f, {1.0f}},
        {"clamped to the value it has", 2.0f, true, 1.0f, {}},
        {"below the range", -1.0f, true, 0.0f, {0.0f}},
        {"without notifying", 0.7f, false, 0.7f, {}},
        {"back through the listeners", 0.2f, true, 0.2f, {0.2f}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        heard.clear();
        if (s.notify)
            slider.SetValue(s.set);
        else
            slider.SetValueWithoutNotify(s.set);
        EXPECT_FLOAT_EQ(slider.value(), s.value);
        EXPECT_EQ(heard, s.heard);
    }
}

TEST_F(SliderToggleTest, SliderWithARangeMovesItsFillAndHandle) {
    Object& o = world->CreateObject("slider", &canvas);
    Slider& slider = o.AddComponent<Slider>();
    RectTransform& fill = world->CreateObject("fill", &o).AddComponent<RectTransform>();
    RectTransform& handle = world->CreateObject("handle", &o).AddComponent<RectTransform>();
    slider.fillRect = &fill;
    slider.handleRect = &handle;
    slider.minValue = 10.0f;
    slider.maxValue = 20.0f;
    slider.wholeNumbers = true;
    slider.SetNormalizedValue(0.26f);
    EXPECT_EQ(slider.value(), 13.0f);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.3f);
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.3f);
    EXPECT_FLOAT_EQ(handle.anchorMin.x, 0.3f);
    EXPECT_FLOAT_EQ(handle.anchorMax.x, 0.3f);
}

TEST_F(SliderToggleTest, ToggleCallsItsListenersOnlyForADifferentStateAndShowsItsGraphic) {
    Object& o = world->CreateObject("toggle", &canvas);
    Object& check = world->CreateObject("check", &o);
    Toggle& toggle = o.AddComponent<Toggle>();
    toggle.graphic = &check;
    std::vector<bool> heard;
    int tag;
    toggle.OnValueChanged.Add(&tag, [&](bool on) { heard.push_back(on); });

    toggle.SetIsOn(true);  // on already
    EXPECT_TRUE(heard.empty());
    toggle.SetIsOn(false);
    toggle.SetIsOn(false);
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_FALSE(check.activeSelf());
    toggle.SetIsOnWithoutNotify(true);
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_TRUE(check.activeSelf());
    toggle.SetIsOn(false);
    toggle.SetIsOn(true);
    EXPECT_EQ(heard, (std::vector<bool>{false, false, true}));
}

}  // namespace
}  // namespace crisp
