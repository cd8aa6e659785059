#pragma once
// The particle load the frame benchmarks put on a world: 40 effects in rows of 8, half
// streaming for ever and half bursting, each burst played again once it has ended.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/object/Object.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/World.h"

namespace crisp::bench {

constexpr int PARTICLE_EFFECTS = 40;

inline std::vector<ParticleEffect*> AddParticleLoad(World& world, const glm::vec3& origin, float spacing) {
    std::vector<ParticleEffect*> effects;
    for (int i = 0; i < PARTICLE_EFFECTS; ++i) {
        Object& o = world.CreateObject("Effect " + std::to_string(i));
        const int column = i % 8, row = i / 8;
        o.localPosition = origin + glm::vec3(static_cast<float>(column), 0.0f, static_cast<float>(row)) * spacing;
        ParticleEffect& fx = o.AddComponent<ParticleEffect>();
        fx.loop = i % 2 == 0;
        fx.burst = fx.loop ? 0 : 40;
        fx.rate = fx.loop ? 30.0f : 0.0f;
        fx.lifetime = 1.2f;
        fx.endAction = ParticleEffect::EndAction::None;
        effects.push_back(&fx);
    }
    return effects;
}

inline void ReplayEnded(const std::vector<ParticleEffect*>& effects) {
    for (ParticleEffect* fx : effects) {
        if (!fx->isPlaying())
            fx->Play();
    }
}

}  // namespace crisp::bench
