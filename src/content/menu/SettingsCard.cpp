#include "content/menu/SettingsCard.h"

#include "content/audio/AudioContent.h"
#include "content/menu/Widgets.h"
#include "content/online/OnlineContent.h"
#include "platform/object/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toggle.h"
#include "play/presentation/PostFXToggle.h"
#include "play/scenes/SettingsPanel.h"

namespace crisp::content::menu {

namespace {
// The smallest text on the card, in reference pixels: 12 screen pixels on a 360x640 phone,
// where the card is drawn at a third of its size.
constexpr float SMALL_TEXT = 38.0f;
constexpr float STATUS_HEIGHT = 44.0f;  // a line of SMALL_TEXT under a field

// A leaderboard field row as the card shows it: its status line in SMALL_TEXT on a line of
// its own below the field, and a press anywhere on the row off the field (its caption, the
// status) starts editing the field, as a press on the field does. Returns the row's height.
float FieldRow(Object& card, const char* rowName, const char* fieldName) {
    Object* row = card.FindChild(rowName);
    RectTransform* rowRect = row ? row->GetComponent<RectTransform>() : nullptr;
    Object* status = row ? row->FindChild("Status") : nullptr;
    Object* box = row ? row->FindChild(fieldName) : nullptr;
    TextField* field = box ? box->GetComponent<TextField>() : nullptr;
    if (!rowRect || !status || !field)
        return 0.0f;
    // The status sits at the row's foot: the row grows by what the status line gains.
    RectTransform* statusRect = status->GetComponent<RectTransform>();
    rowRect->sizeDelta.y += STATUS_HEIGHT - statusRect->sizeDelta.y;
    statusRect->sizeDelta.y = STATUS_HEIGHT;
    status->GetComponent<Text>()->fontSize = SMALL_TEXT;
    Handle<TextField> edited = field;
    OnClick(row->AddComponent<Button>(), [edited] {
        if (edited)
            edited->Focus();
    });
    return rowRect->sizeDelta.y;
}

// The graphics quality: a caption above a pill for each choice across the card, the
// chosen one in butter.
void QualityRow(World& world, Object& card, float y, SettingsPanel& panel) {
    Object& row = Box(world, "Quality", card, TOP, {760.0f, 150.0f}, {0.0f, y});
    Text& label =
        Print(Box(world, "Caption", row, TOP_LEFT, {760.0f, 64.0f}, {0.0f, 0.0f}), "Graphics quality", 52.0f, CRUST);
    label.alignment = TextAnchor::MiddleLeft;
    struct Pill {
        const char* name;
        const char* caption;
        int choice;  // the panel's order: auto, low, medium, high
    };
    const Pill pills[] = {{"QualityLow", "LOW", 1},
                          {"QualityMedium", "MEDIUM", 2},
                          {"QualityHigh", "HIGH", 3},
                          {"QualityAuto", "AUTO", 0}};
    constexpr float GAP = 10.0f, WIDTH = (760.0f - 3 * GAP) / 4;
    for (int i = 0; i < 4; ++i) {
        const Pill& p = pills[i];
        Button& b = PillButton(world, p.name, row, BOTTOM_LEFT, {WIDTH, 80.0f},
                               {static_cast<float>(i) * (WIDTH + GAP), 0.0f}, CREAM, p.caption, CRUST);
        b.gameObject().FindChild("Caption")->GetComponent<Text>()->fontSize = SMALL_TEXT;
        b.GetComponent<Image>()->outlineWidth = 5.0f;
        panel.quality[static_cast<std::size_t>(p.choice)] = &b;
    }
    panel.chosenColor = BUTTER;
    panel.otherColor = CREAM;
}
}  // namespace

void BuildSettingsCard(World& world, Object& card, Object& confirmParent, std::function<void()> onBack) {
    Print(Box(world, "Title", card, TOP, {800.0f, 120.0f}, {0.0f, 30.0f}), "SETTINGS", 96.0f, CRUST);

    Slider& music = SliderRow(world, "MusicVolume", card, 150.0f, "Music");
    Slider& effects = SliderRow(world, "EffectsVolume", card, 305.0f, "Sound effects");
    audio::BindVolumeSliders(world, music, effects);

    SettingsPanel& panel = card.AddComponent<SettingsPanel>();
    QualityRow(world, card, 460.0f, panel);
    float y = 620.0f;
    auto next = [&y] {
        float at = y;
        y += SWITCH_ROW_HEIGHT;
        return at;
    };
    panel.postEffects = &SwitchRow(world, "PostEffects", card, next(), "Post effects");
    card.AddComponent<PostFXToggle>().toggle = panel.postEffects;
    panel.fullscreen = &SwitchRow(world, "Fullscreen", card, next(), "Fullscreen");
    panel.vsync = &SwitchRow(world, "Vsync", card, next(), "Vsync");
    panel.showFrameRate = &SwitchRow(world, "ShowFrameRate", card, next(), "Show frame rate");
    panel.reducedMotion = &SwitchRow(world, "ReducedMotion", card, next(), "Reduced motion");
    panel.reducedFlashing = &SwitchRow(world, "ReducedFlashing", card, next(), "Reduced flashing");
    // Below, the leaderboard's address and the player's name there (about 150 units each),
    // then the buttons.
    y += 6.0f;
    online::BuildLeaderboardAddressRow(world, card, y);
    y += FieldRow(card, "LeaderboardAddress", "AddressField") + 6.0f;
    online::BuildLeaderboardNameRow(world, card, y);
    FieldRow(card, "LeaderboardName", "NameField");

    // Reset and done share the bottom line; without a way back, reset has it alone.
    glm::vec2 resetAt = onBack ? glm::vec2(50.0f, -26.0f) : glm::vec2(0.0f, -26.0f);
    Button& reset = PillButton(world, "ResetButton", card, onBack ? BOTTOM_LEFT : BOTTOM, {420.0f, 110.0f}, resetAt,
                               CREAM, "RESET PROGRESS", BURNT_RED);
    reset.GetComponent<Image>()->outlineColor = BURNT_RED;
    reset.gameObject().FindChild("Caption")->GetComponent<Text>()->fontSize = 44.0f;
    reset.OnClick.Add(&panel, &SettingsPanel::AskReset);
    if (onBack) {
        Button& back = PillButton(world, "SettingsDoneButton", card, BOTTOM_RIGHT, {340.0f, 110.0f}, {-50.0f, -26.0f},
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
