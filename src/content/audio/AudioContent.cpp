#include "content/audio/AudioContent.h"

#include "platform/prefs/Prefs.h"
#include "platform/ui/Slider.h"

namespace crisp::content::audio {

void BuildAudio(World&) {}

void BindVolumeSliders(World&, Slider& music, Slider& effects) {
    // Until the game has sound, the sliders keep their values in the preferences.
    for (auto [slider, key] : {std::pair{&music, "music_volume"}, std::pair{&effects, "effects_volume"}}) {
        slider->SetValue(Prefs::GetFloat(key, 1.0f));
        std::string name = key;
        slider->OnValueChanged.Add(slider, slider,
                                   std::function<void(float)>([name](float v) { Prefs::SetFloat(name, v); }));
    }
}

}  // namespace crisp::content::audio
