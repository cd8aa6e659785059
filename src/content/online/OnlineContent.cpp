// The online places of the scenes. The menu's play panel carries the world rank under the
// play control and a leaderboard button beside it; every scene that shows adverts has one
// AdsManager; the menu and the gameplay scene offer the stored record again when they open,
// so a record set while signed out reaches the table after the next sign-in.
#include "content/online/OnlineContent.h"

#include "core/Game.h"
#include "platform/render/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/play/AdsManager.h"
#include "services/play/SendHighScoreOnStart.h"
#include "services/play/ShowAdsAfterNGames.h"
#include "services/play/ShowAdsWrapper.h"
#include "services/play/ShowLeaderboardRank.h"
#include "services/play/ShowLeaderboardUIButton.h"

namespace crisp::content::online {

namespace {

constexpr glm::vec4 CREAM = Rgb(0xFFF3D6);
constexpr glm::vec4 BUTTER = Rgb(0xFFCE4F);
constexpr glm::vec4 CRUST = Rgb(0x5B3216);
constexpr glm::vec4 SOFT_SHADOW = Rgb(0x2E1A0C, 0.45f);

Object& Box(World& world, const char* name, Object& parent, glm::vec2 anchor, glm::vec2 size, glm::vec2 offset) {
    Object& o = world.CreateObject(name, &parent);
    o.AddComponent<RectTransform>(anchor, size, offset);
    return o;
}

Text& Label(Object& o, const char* text, float size, glm::vec4 color) {
    Text& t = o.AddComponent<Text>(text, size, color);
    t.outlineColor = CRUST;
    t.outlineWidth = size * 0.07f;
    t.shadowColor = SOFT_SHADOW;
    t.shadowOffset = {0.0f, size * 0.06f};
    t.wrap = false;
    return t;
}

// The one manager of the scene, found by the advert counter and the wrappers.
void EnsureAdsManager(World& world) {
    if (!world.FindObjectOfType<AdsManager>())
        world.CreateObject("AdsManager").AddComponent<AdsManager>();
}

}  // namespace

void BuildMenuOnline(World& world, Object& canvas) {
    EnsureAdsManager(world);
    world.CreateObject("SendHighScoreOnStart").AddComponent<SendHighScoreOnStart>();

    // The rank sits low on the play panel, under the play control.
    Object& rankBox = Box(world, "Rank", canvas, {0.5f, 1.0f}, {900.0f, 90.0f}, {0.0f, -330.0f});
    auto line = [&](const char* name, const char* text) -> Text& {
        Object& o = world.CreateObject(name, &rankBox);
        o.AddComponent<RectTransform>().SetStretched();
        return Label(o, text, 58.0f, CREAM);
    };
    Text& rankText = line("RankText", "");
    Text& loadingText = line("LoadingText", "...");
    Text& offlineText = line("OfflineText", "OFFLINE");
    offlineText.color = Rgb(0xE8D9B8);
    ShowLeaderboardRank& rank = rankBox.AddComponent<ShowLeaderboardRank>();
    rank.rankText = &rankText;
    rank.loadingText = &loadingText;
    rank.offlineText = &offlineText;

    // The leaderboard button: a butter pill under the rank.
    Object& pill = Box(world, "LeaderboardButton", canvas, {0.5f, 1.0f}, {420.0f, 110.0f}, {0.0f, -200.0f});
    Image& face = pill.AddComponent<Image>(BUTTER, 55.0f);
    face.outlineColor = CRUST;
    face.outlineWidth = 6.0f;
    Object& caption = world.CreateObject("Caption", &pill);
    caption.AddComponent<RectTransform>().SetStretched();
    Text& captionText = caption.AddComponent<Text>("LEADERBOARD", 50.0f, CRUST);
    captionText.wrap = false;
    ShowLeaderboardUIButton& show = pill.AddComponent<ShowLeaderboardUIButton>();
    pill.AddComponent<Button>().OnClick.Add(&show, &ShowLeaderboardUIButton::ShowLeaderboard);
}

void BuildGameplayOnline(World& world) {
    EnsureAdsManager(world);
    world.CreateObject("SendHighScoreOnStart").AddComponent<SendHighScoreOnStart>();
    if (Game* game = world.FindObjectOfType<Game>()) {
        ShowAdsAfterNGames& counter = game->gameObject().AddComponent<ShowAdsAfterNGames>();
        counter.game = game;
    }
}

void WireAdvertButton(World& world, Button& button) {
    EnsureAdsManager(world);
    ShowAdsWrapper& wrapper = button.gameObject().AddComponent<ShowAdsWrapper>();
    button.OnClick.Add(&wrapper, &ShowAdsWrapper::ShowAds);
}

}  // namespace crisp::content::online
