#pragma once
// The toaster of the gameplay scene: where it stands, and the templates of the toast it
// throws and of the effect a collected toast leaves. Units are metres, Y up; the toaster
// stands at the origin of the scene's root on the table top.
#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "platform/object/ObjectTemplate.h"
#include "platform/scene/World.h"

namespace crisp::content::breakfast {

inline constexpr float TABLE_TOP_Y = 0.0f;                     // the kitchen draws its table here
inline constexpr glm::vec3 TABLE_SIZE{2.4f, 0.3f, 1.6f};       // the collider under the table top
inline constexpr glm::vec3 TOASTER_SIZE{0.16f, 0.18f, 0.28f};  // the body, standing on the table
inline constexpr glm::vec3 TOAST_SIZE{0.014f, 0.11f, 0.11f};   // a slice standing in its slot
inline constexpr float SLOT_OFFSET_X = 0.035f;                 // each slot's distance from the middle
inline constexpr float THROWN_TOAST_MASS = 0.5f;               // an impulse of 1..2 lifts it 0.2..0.8 m
inline constexpr float THROWN_TOAST_DRAG = 0.1f;
inline constexpr float THROWN_TOAST_ANGULAR_DRAG = 0.5f;

inline constexpr glm::vec4 CRUMB_COLOR{1.0f, 0.9f, 0.55f, 1.0f};

// "Thrown Toast": a collider, a rigid body and a ToastCollector leaving the collect effect,
// drawn as a plain slice.
ObjectTemplate ThrownToastTemplate();
// The same body and collector for a skin: `dress` adds what it looks like, and the crumbs
// it leaves take `crumbColor`. Every skin's toast flies and lands alike.
ObjectTemplate ThrownToastTemplate(std::string name, std::function<void(Object& root)> dress,
                                   const glm::vec4& crumbColor);
// "Toast Collect Effect": a burst of crumbs that removes itself when it has played.
ObjectTemplate CollectEffectTemplate(const glm::vec4& crumbColor = CRUMB_COLOR);

// The toaster as it looks, without its workings: the body, its two slots, the lever at the
// foot of its track and the dial, under `parent` and standing at its origin, the lever's
// end towards +z. The menu stands the equipped skin in its slots.
Object& BuildToasterLook(World& world, Object& parent, const char* name);

// The toaster's parts that the equipped skin dresses, by name: the two toasts shown during
// the gameplay intro, and each slot's resting toast.
inline constexpr const char* INTRO_TOAST_1 = "Intro Toast 1";
inline constexpr const char* INTRO_TOAST_2 = "Intro Toast 2";

}  // namespace crisp::content::breakfast
