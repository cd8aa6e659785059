#include "content/breakfast/Breakfast.h"
#include "content/breakfast/Toaster.h"
#include "content/skins/SkinLooks.h"
#include "core/Handle.h"
#include "core/PerfectMiniGame.h"
#include "core/ToastLauncher.h"
#include "core/ToastSpawner.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Color.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "presentation/RemoveWhenEnded.h"
#include "progress/play/GameplaySkinLoader.h"
#include "progress/play/ToastCollector.h"
#include "progress/state/SkinDatabase.h"

namespace crisp::content::breakfast {
namespace {

const Material TOAST_LOOK{{0.86f, 0.62f, 0.32f, 1.0f}, 0.15f};
const Material TOASTER_LOOK{{0.78f, 0.8f, 0.83f, 1.0f}, 0.8f};
const Material LEVER_LOOK{{0.12f, 0.12f, 0.13f, 1.0f}, 0.5f};
const Material TARGET_LOOK{{1.0f, 0.78f, 0.2f, 1.0f}, 0.3f, {0.9f, 0.6f, 0.1f, 1.0f}};

constexpr float TOASTER_TOP = TABLE_TOP_Y + TOASTER_SIZE.y;
constexpr float LEVER_BOTTOM_Y = TABLE_TOP_Y + 0.045f;
constexpr float LEVER_TOP_Y = TABLE_TOP_Y + 0.15f;
constexpr float LEVER_Z = TOASTER_SIZE.z * 0.5f + 0.012f;  // on the front end, facing the player
constexpr float PLACEHOLDER_SHOWS = 0.03f;                 // how far a placeholder stands out of its slot
constexpr float SPAWN_HEIGHT = 0.065f;                     // above the slot, so a new toast is clear of it
constexpr float TREMBLE_HEIGHT = 0.012f;                   // a jolt of about a centimetre
constexpr float INTRO_TOAST_SHOWS = 0.05f;                 // the intro's toasts stand further out

MeshShape ToastShape() {
    return MeshShape::RoundedBox(TOAST_SIZE, 0.006f, 3);
}

Object& Marker(World& world, const char* name, Object& parent, const glm::vec3& at) {
    Object& o = world.CreateObject(name, &parent);
    o.localPosition = at;
    return o;
}

void DressPlain(Object& root) {
    root.AddComponent<MeshRenderer>(ToastShape(), TOAST_LOOK);
}

// Without any skin file (a broken install) the toaster still shows plain toast.
bool HaveSkins() {
    return !SkinDatabase::LoadAllSkins().empty();
}

ToastLauncher& BuildSlot(World& world, Refs& refs, Object& toaster, const char* name, float x) {
    Object& slot = Marker(world, name, toaster, {x, TOASTER_TOP, 0.0f});
    auto& launcher = slot.AddComponent<ToastLauncher>();
    Object& placeholder = Marker(world, "Placeholder", slot, {0.0f, PLACEHOLDER_SHOWS - TOAST_SIZE.y * 0.5f, 0.0f});
    if (!HaveSkins())
        DressPlain(placeholder);
    launcher.game = refs.game;
    launcher.placeholder = &placeholder;
    launcher.spawnPoint = &Marker(world, "Spawn Point", slot, {0.0f, SPAWN_HEIGHT, 0.0f});
    launcher.toastTemplate = ThrownToastTemplate();
    launcher.placeholderTrembleAmount = TREMBLE_HEIGHT;
    return launcher;
}

}  // namespace

ObjectTemplate CollectEffectTemplate(const glm::vec4& crumbColor) {
    return {"Toast Collect Effect", [crumbColor](Object& root) {
                auto& crumbs = root.AddComponent<ParticleEffect>();
                crumbs.duration = 0.1f;
                crumbs.burst = 14;
                crumbs.lifetime = 0.55f;
                crumbs.speed = 0.9f;
                crumbs.spread = 70.0f;
                crumbs.emitRadius = 0.04f;
                crumbs.gravity = {0.0f, -3.0f, 0.0f};
                crumbs.startSize = 0.018f;
                crumbs.endSize = 0.004f;
                crumbs.startColor = crumbColor;
                crumbs.endColor = WithAlpha(crumbColor * glm::vec4(0.85f, 0.6f, 0.45f, 1.0f), 0.0f);
                crumbs.endAction = ParticleEffect::EndAction::Deactivate;
                root.AddComponent<RemoveWhenEnded>();
            }};
}

ObjectTemplate ThrownToastTemplate() {
    return ThrownToastTemplate("Thrown Toast", DressPlain, CRUMB_COLOR);
}

ObjectTemplate ThrownToastTemplate(std::string name, std::function<void(Object& root)> dress,
                                   const glm::vec4& crumbColor) {
    return {std::move(name), [dress = std::move(dress), crumbColor](Object& root) {
                Collider::AddBox(root, TOAST_SIZE);
                auto& body = root.AddComponent<Rigidbody>();
                body.mass = THROWN_TOAST_MASS;
                body.drag = THROWN_TOAST_DRAG;
                body.angularDrag = THROWN_TOAST_ANGULAR_DRAG;
                root.AddComponent<ToastCollector>().vfxTemplate = CollectEffectTemplate(crumbColor);
                if (dress)
                    dress(root);
            }};
}

void BuildToaster(World& world, Refs& refs) {
    skins::InstallSkinLooks();
    // What the thrown toast lands on; the kitchen layer draws the table itself.
    Object& table = Marker(world, "Table Top", *refs.root, {0.0f, TABLE_TOP_Y, 0.0f});
    Collider::AddBox(table, TABLE_SIZE).center = {0.0f, -TABLE_SIZE.y * 0.5f, 0.0f};

    Object& toaster = Marker(world, "Toaster", *refs.root, {0.0f, TABLE_TOP_Y, 0.0f});
    refs.toaster = &toaster;
    Object& body = Marker(world, "Toaster Body", toaster, {0.0f, TOASTER_SIZE.y * 0.5f, 0.0f});
    body.AddComponent<MeshRenderer>(MeshShape::RoundedBox(TOASTER_SIZE, 0.03f), TOASTER_LOOK);
    Collider::AddBox(body, TOASTER_SIZE);

    ToastLauncher& left = BuildSlot(world, refs, toaster, "Slot Left", -SLOT_OFFSET_X);
    ToastLauncher& right = BuildSlot(world, refs, toaster, "Slot Right", SLOT_OFFSET_X);
    auto& spawner = toaster.AddComponent<ToastSpawner>();
    spawner.game = refs.game;
    spawner.launchers = {&left, &right};

    // The equipped skin dresses the slots' resting toasts, the intro's two and every throw.
    const glm::vec3 introAt{0.0f, INTRO_TOAST_SHOWS - TOAST_SIZE.y * 0.5f, 0.0f};
    Object& intro1 = Marker(world, INTRO_TOAST_1, left.gameObject(), introAt);
    Object& intro2 = Marker(world, INTRO_TOAST_2, right.gameObject(), introAt);
    auto& skinLoader = toaster.AddComponent<GameplaySkinLoader>();
    skinLoader.introToast1 = &intro1;
    skinLoader.introToast2 = &intro2;
    skinLoader.toasterSpawner1 = &left;
    skinLoader.toasterSpawner2 = &right;
    skinLoader.toasterSpawner1Placeholder = left.placeholder;
    skinLoader.toasterSpawner2Placeholder = right.placeholder;
    // The gameplay intro shows the intro's toasts again on a restart; once a game runs they
    // must never stand beside the resting toasts, with or without an intro in the scene.
    static const int INTRO_TOASTS_AWAY = 0;
    refs.game->OnGameStart.Add(&skinLoader, &INTRO_TOASTS_AWAY, [&intro1, &intro2] {
        intro1.SetActive(false);
        intro2.SetActive(false);
    });

    Object& bottom = Marker(world, "Lever Bottom", toaster, {0.0f, LEVER_BOTTOM_Y, LEVER_Z});
    Object& top = Marker(world, "Lever Top", toaster, {0.0f, LEVER_TOP_Y, LEVER_Z});
    Object& lever = Marker(world, "Lever", toaster, bottom.localPosition);
    lever.AddComponent<MeshRenderer>(MeshShape::RoundedBox({0.035f, 0.014f, 0.03f}, 0.005f, 3), LEVER_LOOK);
    auto& handle = lever.AddComponent<crisp::toaster::Handle>();
    handle.game = refs.game;
    handle.bottom = &bottom;
    handle.top = &top;

    // The target rides beside the lever's track, at the height the lever has when it is hit.
    const float targetX = 0.04f;
    auto& miniGame = toaster.AddComponent<PerfectMiniGame>();
    miniGame.game = refs.game;
    miniGame.min = &Marker(world, "Mini Game Min", toaster, {targetX, LEVER_BOTTOM_Y, LEVER_Z});
    miniGame.max = &Marker(world, "Mini Game Max", toaster, {targetX, LEVER_TOP_Y, LEVER_Z});
    miniGame.instance = &Marker(world, "Mini Game Target", toaster, {targetX, LEVER_BOTTOM_Y, LEVER_Z});
    miniGame.instance->AddComponent<MeshRenderer>(MeshShape::Box({0.02f, 0.011f, 0.006f}), TARGET_LOOK);
}

}  // namespace crisp::content::breakfast
