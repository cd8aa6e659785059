#pragma once
// The sound of every scene: the one Audio object that carries the music across scene
// loads, the clips of the game, and the volume sliders of the settings panels.
#include <string>

#include "platform/scene/World.h"

namespace crisp {
class Audio;
class AudioClip;
class Slider;
}  // namespace crisp

namespace crisp::content::audio {

// Places the game's Audio object; every scene builder calls it, and the first scene's copy
// is the one that survives the loads.
void BuildAudio(World& world);
// Binds a settings panel's two volume sliders (0..1) to the game's volumes.
void BindVolumeSliders(World& world, Slider& music, Slider& effects);

// The game's Audio, or null when the loaded scenes have none.
Audio* FindAudio(World& world);

// The music of each screen. Menu panels are numbered as the menu numbers them; every index
// has music (the loops repeat past the last one).
const AudioClip* PanelMusic(int panelIndex);
const AudioClip* ShopMusic();
const AudioClip* PlayMusic();

// Sounds of the menus and the wheel, never null (a clip that could not be read is silent).
const AudioClip* MenuMoveSound();
const AudioClip* ButtonSound();
const AudioClip* WheelTickSound();

// Plays `clip` on the game's effects player; nothing when there is no Audio.
void PlayEffect(World& world, const AudioClip* clip);

}  // namespace crisp::content::audio
