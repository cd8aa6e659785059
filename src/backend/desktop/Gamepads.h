#pragma once
// Connected game controllers, opened as they are plugged in. They are also the desktop's
// haptics: a light impact rumbles the pad the player used last, if it can rumble.
#include <SDL.h>

#include <vector>

#include "platform/services/Haptics.h"

namespace crisp {

class Gamepads : public Haptics {
public:
    static constexpr Uint16 LIGHT_LOW = 0x2800;   // low-frequency motor strength
    static constexpr Uint16 LIGHT_HIGH = 0x5000;  // high-frequency motor strength
    static constexpr Uint32 LIGHT_MS = 45;        // milliseconds

    Gamepads();
    ~Gamepads() override;

    void Added(int deviceIndex);
    void Removed(SDL_JoystickID instance);
    void Used(SDL_JoystickID instance);  // the pad a button came from
    void LightImpact() override;

private:
    bool started_ = false;
    std::vector<SDL_GameController*> pads_;
    SDL_JoystickID last_ = -1;
};

}  // namespace crisp
