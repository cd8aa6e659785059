#pragma once
// A gameplay world with a small toaster around its Game: two slots (launchers with their
// placeholders and spawn points) listed by a spawner, the lever between two markers, and
// the mini-game marker between its min and max markers. Positions are chosen so that the
// tests can tell every axis apart.
#include <gmock/gmock.h>

#include <glm/glm.hpp>
#include <ostream>
#include <string>

#include "core/Handle.h"
#include "core/PerfectMiniGame.h"
#include "core/ToastLauncher.h"
#include "core/ToastSpawner.h"
#include "platform/object/ObjectTemplate.h"
#include "support/GameWorld.h"

namespace glm {
inline void PrintTo(const vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace glm

namespace crisp::test {

// Positions equal up to float rounding.
MATCHER_P(Near, expected, "") {
    return glm::length(arg - expected) < 1e-5f;
}

class ToasterWorld : public GameWorld {
protected:
    // Builds the scene; `configure` runs inside the build, before anything wakes.
    Game& BuildToaster(const std::function<void()>& configure = {});
    // Root objects of the open scene with this name (launched toasts are named after their template).
    int Count(const std::string& name) const;
    // A tap of each kind, at a value well inside (or outside) its window.
    void Perfect() { TapAt(0.5f); }
    void Good() { TapAt(0.4f); }
    void Burnt() { TapAt(0.02f); }

    // A toast with no collider and no body: placed, counted, nothing else.
    ObjectTemplate probe{"Probe", [](Object&) {}};

    ToastLauncher* left = nullptr;
    ToastLauncher* right = nullptr;
    ToastSpawner* spawner = nullptr;
    toaster::Handle* lever = nullptr;
    Object* bottom = nullptr;
    Object* top = nullptr;
    PerfectMiniGame* miniGame = nullptr;
    Object* marker = nullptr;
};

}  // namespace crisp::test
