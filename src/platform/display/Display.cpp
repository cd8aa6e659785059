#include "platform/display/Display.h"

namespace crisp {

namespace {
struct State {
    bool fullscreen = false;
    bool vsync = true;
    int targetFrameRate = Display::DEFAULT_TARGET_FRAME_RATE;
    bool showFrameRate = false;
    Display::Requests requests;
};
State& Current() {
    static State state;
    return state;
}
}  // namespace

bool Display::Fullscreen() {
    return Current().fullscreen;
}
void Display::SetFullscreen(bool on) {
    if (Current().fullscreen == on)
        return;
    Current().fullscreen = on;
    Current().requests.fullscreen = true;
}
bool Display::Vsync() {
    return Current().vsync;
}
void Display::SetVsync(bool on) {
    if (Current().vsync == on)
        return;
    Current().vsync = on;
    Current().requests.vsync = true;
}
int Display::TargetFrameRate() {
    return Current().targetFrameRate;
}
void Display::SetTargetFrameRate(int framesPerSecond) {
    Current().targetFrameRate = framesPerSecond;
}
bool Display::ShowFrameRate() {
    return Current().showFrameRate;
}
void Display::SetShowFrameRate(bool on) {
    Current().showFrameRate = on;
}
Display::Requests Display::TakeRequests() {
    Requests r = Current().requests;
    Current().requests = {};
    return r;
}
void Display::Report(bool fullscreen, bool vsync) {
    Current().fullscreen = fullscreen;
    Current().vsync = vsync;
}
void Display::Reset() {
    Current() = State{};
}

}  // namespace crisp
