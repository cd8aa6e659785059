#include "platform/input/Input.h"

#include "platform/input/PointerRouter.h"
#include "platform/scene/World.h"
#include "platform/ui/TextField.h"

namespace crisp {

void Input::PointerDown(World& world, const glm::vec2& position) {
    world.Post([&world, position] { world.System<PointerRouter>().Down(world, position); });
}

void Input::PointerMove(World& world, const glm::vec2& position) {
    world.Post([&world, position] { world.System<PointerRouter>().Move(world, position); });
}

void Input::PointerUp(World& world, const glm::vec2& position) {
    world.Post([&world, position] { world.System<PointerRouter>().Up(world, position); });
}

void Input::PressAt(World& world, const glm::vec2& position) {
    world.Post([&world, position] {
        PointerRouter& router = world.System<PointerRouter>();
        router.Down(world, position);
        router.Up(world, position);
    });
}

void Input::Tap(World& world) {
    world.Post([&world] { world.System<PointerRouter>().TapKey(world); });
}

void Input::Pause(World& world) {
    world.Post([&world] { world.System<PointerRouter>().PauseKey(world); });
}

void Input::TypeText(World& world, std::string utf8) {
    world.Post([&world, utf8 = std::move(utf8)] {
        if (TextField* field = world.System<TextFocus>().field())
            field->Type(utf8);
    });
}

void Input::EditText(World& world, TextEdit key) {
    world.Post([&world, key] {
        if (TextField* field = world.System<TextFocus>().field())
            field->Edit(key);
    });
}

bool Input::TextFocused(World& world) {
    return world.System<TextFocus>().field() != nullptr;
}

glm::vec2 Input::PointerPosition(World& world) {
    return world.System<PointerRouter>().position();
}

bool Input::PointerHeld(World& world) {
    return world.System<PointerRouter>().held();
}

}  // namespace crisp
