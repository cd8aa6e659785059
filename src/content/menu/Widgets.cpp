#include "content/menu/Widgets.h"

#include "platform/object/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/FitInCanvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace crisp::content::menu {

Object& Box(World& world, const char* name, Object& parent, glm::vec2 anchor, glm::vec2 size, glm::vec2 offset) {
    Object& o = world.CreateObject(name, &parent);
    o.AddComponent<RectTransform>(anchor, size, offset);
    return o;
}

Object& FullScreen(World& world, const char* name, Object& parent) {
    Object& o = world.CreateObject(name, &parent);
    o.AddComponent<RectTransform>().SetStretched();
    return o;
}

Image& Fill(Object& o, glm::vec4 color, float radius) {
    return o.AddComponent<Image>(color, radius);
}

Text& Label(Object& o, const std::string& text, float size, glm::vec4 color, glm::vec4 outline) {
    Text& t = o.AddComponent<Text>(text, size, color);
    t.outlineColor = outline;
    t.outlineWidth = size * 0.07f;
    t.shadowColor = SOFT_SHADOW;
    t.shadowOffset = {0.0f, size * 0.06f};
    t.wrap = false;
    return t;
}

Text& Print(Object& o, const std::string& text, float size, glm::vec4 color) {
    Text& t = o.AddComponent<Text>(text, size, color);
    t.wrap = false;
    return t;
}

Button& PillButton(World& world, const char* name, Object& parent, glm::vec2 anchor, glm::vec2 size, glm::vec2 offset,
                   glm::vec4 color, const std::string& caption, glm::vec4 captionColor) {
    Object& o = Box(world, name, parent, anchor, size, offset);
    Image& face = Fill(o, color, size.y * 0.5f);
    face.outlineColor = CRUST;
    face.outlineWidth = 6.0f;
    Object& text = FullScreen(world, "Caption", o);
    Print(text, caption, std::min(size.y * 0.45f, 72.0f), captionColor);
    return o.AddComponent<Button>();
}

void OnClick(Button& button, std::function<void()> action) {
    button.OnClick.Add(&button, &button, std::move(action));
}

void Landscape(Object& o, const LandscapeLayout::Place& place) {
    o.AddComponent<LandscapeLayout>().landscape = place;
}

void LandscapeAt(Object& o, glm::vec2 middle, float scale) {
    Landscape(o, {middle, CENTER, glm::vec2(0.0f), scale});
}

Object& Card(World& world, const char* name, Object& parent, glm::vec2 size, glm::vec2 offset, Object*& card) {
    Object& screen = FullScreen(world, name, parent);
    Fill(screen, SHADE).blocksPointer = true;
    card = &Box(world, "Card", screen, CENTER, size, offset);
    card->AddComponent<FitInCanvas>();
    Image& face = Fill(*card, CREAM, 64.0f);
    face.outlineColor = CRUST;
    face.outlineWidth = 8.0f;
    return screen;
}

Toggle& SwitchRow(World& world, const char* name, Object& card, float y, const char* caption) {
    Object& row = Box(world, name, card, TOP, {760.0f, SWITCH_ROW_HEIGHT}, {0.0f, y});
    Text& label =
        Print(Box(world, "Caption", row, LEFT, {560.0f, SWITCH_ROW_HEIGHT}, {0.0f, 0.0f}), caption, 52.0f, CRUST);
    label.alignment = TextAnchor::MiddleLeft;
    // The track goes green with the knob on the right while on.
    Object& track = Box(world, "Track", row, RIGHT, {168.0f, 80.0f}, {0.0f, 0.0f});
    Image& trackFace = Fill(track, WithAlpha(TOAST, 0.35f), 40.0f);
    trackFace.outlineColor = CRUST;
    trackFace.outlineWidth = 5.0f;
    // Off: the knob rests on the left of the bare track; on covers it.
    Fill(Box(world, "KnobOff", track, LEFT, {64.0f, 64.0f}, {8.0f, 0.0f}), CREAM, 32.0f);
    Object& on = FullScreen(world, "On", track);
    Fill(on, PERFECT_GREEN, 40.0f);
    Fill(Box(world, "Knob", on, RIGHT, {64.0f, 64.0f}, {-8.0f, 0.0f}), CREAM, 32.0f);
    Toggle& toggle = row.AddComponent<Toggle>();
    toggle.graphic = &on;
    return toggle;
}

Slider& SliderRow(World& world, const char* name, Object& card, float y, const char* caption) {
    Object& row = Box(world, name, card, TOP, {760.0f, 150.0f}, {0.0f, y});
    Text& label = Print(Box(world, "Caption", row, TOP_LEFT, {760.0f, 64.0f}, {0.0f, 0.0f}), caption, 52.0f, CRUST);
    label.alignment = TextAnchor::MiddleLeft;
    Object& track = Box(world, "Slider", row, BOTTOM, {760.0f, 64.0f}, {0.0f, 0.0f});
    Image& trackFace = Fill(track, WithAlpha(TOAST, 0.3f), 32.0f);
    trackFace.outlineColor = CRUST;
    trackFace.outlineWidth = 5.0f;
    Object& fill = FullScreen(world, "Fill", track);
    Fill(fill, BUTTER, 32.0f);
    Object& handle = Box(world, "Handle", track, LEFT, {84.0f, 84.0f}, {0.0f, 0.0f});
    handle.GetComponent<RectTransform>()->pivot = CENTER;
    Image& knob = Fill(handle, CREAM, 42.0f);
    knob.outlineColor = CRUST;
    knob.outlineWidth = 6.0f;
    Slider& slider = track.AddComponent<Slider>();
    slider.fillRect = fill.GetComponent<RectTransform>();
    slider.handleRect = handle.GetComponent<RectTransform>();
    return slider;
}

}  // namespace crisp::content::menu
