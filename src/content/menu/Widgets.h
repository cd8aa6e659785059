#pragma once
// The game's screen furniture, shared by every scene: the bread-and-butter palette, boxes,
// labels, pill buttons, switches and sliders, built the same way everywhere.
#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "platform/render/Color.h"
#include "platform/scene/World.h"
#include "platform/ui/LandscapeLayout.h"

namespace crisp {
class Button;
class Image;
class Slider;
class Text;
class Toggle;
}  // namespace crisp

namespace crisp::content::menu {

inline constexpr glm::vec4 CREAM = Rgb(0xFFF3D6);
inline constexpr glm::vec4 BUTTER = Rgb(0xFFCE4F);
inline constexpr glm::vec4 TOAST = Rgb(0xB8733A);
inline constexpr glm::vec4 CRUST = Rgb(0x5B3216);
inline constexpr glm::vec4 BURNT_RED = Rgb(0xE04A36);
inline constexpr glm::vec4 PERFECT_GREEN = Rgb(0x62B84F);
inline constexpr glm::vec4 SHADE = Rgb(0x2E1A0C, 0.62f);
inline constexpr glm::vec4 DEEP_SHADE = Rgb(0x2E1A0C, 0.72f);  // behind a table read over the scene
inline constexpr glm::vec4 SOFT_SHADOW = Rgb(0x2E1A0C, 0.45f);

inline constexpr glm::vec2 TOP_LEFT{0.0f, 0.0f};
inline constexpr glm::vec2 TOP{0.5f, 0.0f};
inline constexpr glm::vec2 TOP_RIGHT{1.0f, 0.0f};
inline constexpr glm::vec2 LEFT{0.0f, 0.5f};
inline constexpr glm::vec2 CENTER{0.5f, 0.5f};
inline constexpr glm::vec2 RIGHT{1.0f, 0.5f};
inline constexpr glm::vec2 BOTTOM_LEFT{0.0f, 1.0f};
inline constexpr glm::vec2 BOTTOM{0.5f, 1.0f};
inline constexpr glm::vec2 BOTTOM_RIGHT{1.0f, 1.0f};

Object& Box(World& world, const char* name, Object& parent, glm::vec2 anchor, glm::vec2 size,
            glm::vec2 offset = glm::vec2(0.0f));
Object& FullScreen(World& world, const char* name, Object& parent);
Image& Fill(Object& o, glm::vec4 color, float radius = 0.0f);
// Bold text with a crust outline and a soft drop shadow: readable over the kitchen.
Text& Label(Object& o, const std::string& text, float size, glm::vec4 color, glm::vec4 outline = CRUST);
// Text printed on a card or a button: no outline, no shadow.
Text& Print(Object& o, const std::string& text, float size, glm::vec4 color);
// A rounded button; the whole pill takes the press.
Button& PillButton(World& world, const char* name, Object& parent, glm::vec2 anchor, glm::vec2 size, glm::vec2 offset,
                   glm::vec4 color, const std::string& caption, glm::vec4 captionColor);
void OnClick(Button& button, std::function<void()> action);
// Where `o` (a box) stands on a landscape canvas; its portrait place is as built.
void Landscape(Object& o, const LandscapeLayout::Place& place);
// The same, given the box's middle as a fraction of the canvas and its scale.
void LandscapeAt(Object& o, glm::vec2 middle, float scale = 1.0f);
// A shaded screen that takes every press, with a cream card on it; returns the screen. The
// card shrinks to stay whole on a window too short for it.
Object& Card(World& world, const char* name, Object& parent, glm::vec2 size, glm::vec2 offset, Object*& card);
// A row on a card: a caption on the left and an on/off switch on the right, the whole row
// the switch (a press on the caption, the track or between them flips it). The row is named
// for its setting and holds the Toggle, so a press by that name lands on it.
constexpr float SWITCH_ROW_HEIGHT = 88.0f;  // also the pitch of stacked rows: compact, still a thumb apart
Toggle& SwitchRow(World& world, const char* name, Object& card, float y, const char* caption);
// A row on a card: a caption above a slider across the card.
Slider& SliderRow(World& world, const char* name, Object& card, float y, const char* caption);

}  // namespace crisp::content::menu
