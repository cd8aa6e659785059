#pragma once
// Full-screen effects on the picture a camera draws. PostProcessEffect sits beside the
// camera: switches and values for blur, bloom, a colour look-up table, sharpening and a
// vignette. A PostProcessVolume holds the scene's colour grading (saturation). The
// renderer runs what is switched on over the scene's HDR image and tone-maps once; a pass
// that is off is not run at all, and with everything off the picture is the plain one.
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/object/Component.h"

namespace crisp {

// A 3D colour table over display colours 0..1: size³ entries, red fastest, then green, then
// blue. Between entries the renderer interpolates, so any function linear in each channel
// is kept exactly.
class ColorLut {
public:
    static constexpr int DEFAULT_SIZE = 16;

    static std::shared_ptr<const ColorLut> Identity(int size = DEFAULT_SIZE);
    static std::shared_ptr<const ColorLut> FromFunction(const std::function<glm::vec3(glm::vec3)>& grade,
                                                        int size = DEFAULT_SIZE);

    int size() const { return size_; }
    const std::vector<glm::vec3>& entries() const { return entries_; }
    glm::vec3 At(int r, int g, int b) const;
    glm::vec3 Sample(const glm::vec3& color) const;  // trilinear, as the renderer reads it

private:
    int size_ = 0;
    std::vector<glm::vec3> entries_;
};

class PostProcessEffect : public Component {
public:
    bool blur = false;
    float blurAmount = 0.0f;  // radius as a fraction of the picture's height
    bool bloom = false;
    float bloomAmount = 0.0f;     // share of the glow added, 0..1
    glm::vec4 bloomColor{1.0f};   // sRGB tint of the glow
    float bloomThreshold = 0.9f;  // linear light above which a pixel glows
    bool lut = false;
    float lutAmount = 0.0f;  // 0: the table is not felt, 1: wholly
    std::shared_ptr<const ColorLut> lutTexture;
    bool imageFiltering = false;  // sharpening
    float sharpenStrength = 0.6f;
    bool vignette = false;
    float vignetteValue = 0.0f;  // how much the corners darken, 0..1

    // Asked once at start: when it answers false, the effect takes itself off its camera
    // for the rest of the scene (the player turned post effects off).
    std::function<bool()> allowedAtStart;

    void Start() override;
    // Taken off at start: nothing is drawn and writes to it change nothing on screen.
    bool removed() const { return removed_; }
    // Whether any pass would run.
    bool AnyOn() const;

private:
    bool removed_ = false;
};

class PostProcessVolume : public Component {
public:
    struct ColorGrading {
        float saturation = 0.0f;  // 0: unchanged, -1: grey, +1: twice as colourful
    };
    struct Profile {
        std::optional<ColorGrading> colorGrading;
    };
    Profile profile;

    // The grading of the first enabled volume on an active object, or none.
    static const ColorGrading* Active(const class World& world);
};

}  // namespace crisp
