#pragma once
// The sound of every scene: the one Audio object that carries the music across scene
// loads, and the volume sliders of the settings panels.
#include "platform/scene/World.h"

namespace crisp {
class Slider;
}

namespace crisp::content::audio {

// Places the game's Audio object; every scene builder calls it, and the first scene's copy
// is the one that survives the loads.
void BuildAudio(World& world);
// Binds a settings panel's two volume sliders (0..1) to the game's volumes.
void BindVolumeSliders(World& world, Slider& music, Slider& effects);

}  // namespace crisp::content::audio
