#include "content/skins/SkinLooks.h"

#include "content/breakfast/Toaster.h"
#include "platform/math/Math.h"
#include "platform/object/Object.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/World.h"
#include "progress/state/SkinDatabase.h"

namespace crisp::content::skins {
namespace {

MeshShape ShapeOf(const SkinPart& part) {
    switch (part.shape) {
        case SkinPart::Shape::Box:
            return MeshShape::Box(part.size);
        case SkinPart::Shape::Sphere:
            return MeshShape::Sphere(part.size.x * 0.5f, 10);
        case SkinPart::Shape::Cylinder:
            return MeshShape::Cylinder(part.size.x * 0.5f, part.size.y, 24);
        case SkinPart::Shape::RoundedBox:
            break;
    }
    return MeshShape::RoundedBox(part.size, part.radius, 3);
}

}  // namespace

void BuildLook(Object& root, const SkinLook& look) {
    World& world = root.world();
    for (const SkinPart& part : look.parts) {
        Object& piece = world.CreateObject("Part", &root);
        piece.localPosition = part.position;
        piece.localRotation = math::Euler(part.rotation);
        Material material;
        material.color = part.color;
        material.smoothness = part.smoothness;
        material.emission = part.emission;
        piece.AddComponent<MeshRenderer>(ShapeOf(part), material);
    }
}

ObjectTemplate PreviewTemplate(const Skin& skin) {
    SkinLook look = skin.previewLook;
    return {skin.skinName + " Toast", [look](Object& root) { BuildLook(root, look); }};
}

ObjectTemplate ThrownTemplate(const Skin& skin) {
    SkinLook look = skin.gameplayLook;
    return breakfast::ThrownToastTemplate(
        skin.skinName + " Thrown Toast", [look](Object& root) { BuildLook(root, look); }, look.crumbColor);
}

void InstallSkinLooks() {
    SkinDatabase::SetTemplateMaker([](Skin& skin) {
        skin.previewTemplate = PreviewTemplate(skin);
        skin.gameplayPhysicsTemplate = ThrownTemplate(skin);
    });
}

}  // namespace crisp::content::skins
