#include "backend/desktop/Gamepads.h"

#include <algorithm>

namespace crisp {

Gamepads::Gamepads() {
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Gamepads::~Gamepads() {
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    if (started_)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::Added(int deviceIndex) {
    if (!started_ || !SDL_IsGameController(deviceIndex))
        return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad)
        return;
    if (std::find(pads_.begin(), pads_.end(), pad) == pads_.end())
        pads_.push_back(pad);
    last_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
}

void Gamepads::Removed(SDL_JoystickID instance) {
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(instance);
    if (!pad)
        return;
    pads_.erase(std::remove(pads_.begin(), pads_.end(), pad), pads_.end());
    SDL_GameControllerClose(pad);
    if (last_ == instance)
        last_ = pads_.empty() ? -1 : SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads_.back()));
}

void Gamepads::Used(SDL_JoystickID instance) {
    last_ = instance;
}

void Gamepads::LightImpact() {
    SDL_GameController* pad = last_ >= 0 ? SDL_GameControllerFromInstanceID(last_) : nullptr;
    if (pad)
        SDL_GameControllerRumble(pad, LIGHT_LOW, LIGHT_HIGH, LIGHT_MS);  // no motor: nothing happens
}

}  // namespace crisp
