#include "content/menu/SettingsCard.h"

#include "content/audio/AudioContent.h"
#include "content/menu/Widgets.h"
#include "platform/object/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/play/SettingsPanel.h"

namespace crisp::content::menu {

void BuildSettingsCard(World& world, Object& card, Object& confirmParent, std::function<void()> onBack) {
    Print(Box(world, "Title", card, TOP, {800.0f, 140.0f}, {0.0f, 40.0f}), "SETTINGS", 110.0f, CRUST);

    Slider& music = SliderRow(world, "MusicVolume", card, 200.0f, "Music");
    Slider& effects = SliderRow(world, "EffectsVolume", card, 380.0f, "Sound effects");
    audio::BindVolumeSliders(world, music, effects);

    SettingsPanel& panel = card.AddComponent<SettingsPanel>();
    panel.postEffects = &SwitchRow(world, "PostEffects", card, 570.0f, "Post effects");
    panel.fullscreen = &SwitchRow(world, "Fullscreen", card, 690.0f, "Fullscreen");
    panel.vsync = &SwitchRow(world, "Vsync", card, 810.0f, "Vsync");
    panel.showFrameRate = &SwitchRow(world, "ShowFrameRate", card, 930.0f, "Show frame rate");
    panel.reducedMotion = &SwitchRow(world, "ReducedMotion", card, 1050.0f, "Reduced motion");

    Button& reset = PillButton(world, "ResetButton", card, TOP, {560.0f, 110.0f}, {0.0f, 1190.0f}, CREAM,
                               "RESET PROGRESS", BURNT_RED);
    reset.GetComponent<Image>()->outlineColor = BURNT_RED;
    reset.OnClick.Add(&panel, &SettingsPanel::AskReset);
    if (onBack) {
        Button& back = PillButton(world, "SettingsDoneButton", card, BOTTOM, {520.0f, 140.0f}, {0.0f, -40.0f},
                                  PERFECT_GREEN, "DONE", CREAM);
        OnClick(back, std::move(onBack));
    }

    Object* confirmCard = nullptr;
    Object& confirm = Card(world, "ConfirmReset", confirmParent, {860.0f, 720.0f}, {0.0f, 0.0f}, confirmCard);
    Print(Box(world, "Title", *confirmCard, TOP, {800.0f, 120.0f}, {0.0f, 50.0f}), "RESET PROGRESS?", 84.0f, BURNT_RED);
    Text& warning = Print(Box(world, "Warning", *confirmCard, TOP, {740.0f, 240.0f}, {0.0f, 190.0f}),
                          "Your best score, trophies and toasts\nwill be gone for good.", 50.0f, CRUST);
    warning.wrap = true;
    Button& yes = PillButton(world, "ConfirmResetButton", *confirmCard, BOTTOM_LEFT, {340.0f, 140.0f}, {60.0f, -60.0f},
                             BURNT_RED, "RESET", CREAM);
    Button& no = PillButton(world, "CancelResetButton", *confirmCard, BOTTOM_RIGHT, {340.0f, 140.0f}, {-60.0f, -60.0f},
                            PERFECT_GREEN, "KEEP", CREAM);
    yes.OnClick.Add(&panel, &SettingsPanel::ConfirmReset);
    no.OnClick.Add(&panel, &SettingsPanel::CancelReset);
    panel.confirmReset = &confirm;
}

}  // namespace crisp::content::menu
