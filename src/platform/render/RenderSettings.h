#pragma once
// The open scene's ambient light and fog. One per world; each scene sets its own when it
// is built (the values stay from the scene before otherwise).
#include <glm/glm.hpp>

#include "platform/scene/World.h"

namespace crisp {

class RenderSettings : public WorldSystem {
public:
    glm::vec4 ambientColor{0.42f, 0.40f, 0.44f, 1.0f};  // sRGB, lights every surface evenly
    bool fog = false;
    glm::vec4 fogColor{0.5f, 0.45f, 0.4f, 1.0f};  // sRGB
    float fogStart = 10.0f;                       // world units from the camera
    float fogEnd = 40.0f;                         // world units; fully fogged beyond

    static RenderSettings& Of(World& world) { return world.System<RenderSettings>(); }
};

}  // namespace crisp
