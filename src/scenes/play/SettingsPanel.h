#pragma once
// The player's options, wherever the panel is shown: post effects, fullscreen, vsync, the
// frame-rate label and reduced motion as switches, and a progress reset behind a
// confirmation. The volume sliders are bound by the content to the game's Audio.
#include "platform/object/Component.h"
#include "platform/ui/Toggle.h"

namespace crisp {

class SettingsPanel : public Component {
public:
    static constexpr const char* PP_REDUCED_MOTION = "reduced_motion";
    static constexpr const char* PP_SHOW_FPS = "show_fps";

    Toggle* postEffects = nullptr;
    Toggle* fullscreen = nullptr;
    Toggle* vsync = nullptr;
    Toggle* showFrameRate = nullptr;
    Toggle* reducedMotion = nullptr;
    Object* confirmReset = nullptr;  // the "are you sure" card, hidden until asked

    static bool ReducedMotion();

    // Bound to the panel's buttons.
    void AskReset();
    void CancelReset();
    void ConfirmReset();  // wipes progress and options, then opens the scene afresh

    void Awake() override;
    void OnEnable() override { ShowCurrent(); }

private:
    void ShowCurrent();
};

// Shows its label while the frame-rate read-out is switched on (F3 or the settings panel).
class FrameRateLabel : public Component {
public:
    Object* label = nullptr;
    void Awake() override;
    void LateUpdate() override;
};

}  // namespace crisp
