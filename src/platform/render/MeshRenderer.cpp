#include "platform/render/MeshRenderer.h"

namespace crisp {

Material MeshRenderer::EffectiveMaterial() const {
    Material m = material;
    if (overrides_.IsEmpty())
        return m;
    if (auto c = overrides_.GetColor("_Color"))
        m.color = *c;
    if (auto c = overrides_.GetColor("_EmissionColor"))
        m.emission = *c;
    if (auto s = overrides_.GetFloat("_Smoothness"))
        m.smoothness = *s;
    return m;
}

}  // namespace crisp
