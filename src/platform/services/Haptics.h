#pragma once
// Haptic feedback. The headless implementation counts impacts; the desktop one rumbles a
// connected gamepad.
namespace crisp {

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void LightImpact() = 0;

    static Haptics& Current();
    static void Install(Haptics* haptics);  // nullptr restores the counting one
};

// Feels nothing; counts what it was asked to play.
class CountingHaptics : public Haptics {
public:
    void LightImpact() override { ++lightImpacts; }
    int lightImpacts = 0;
};

}  // namespace crisp
