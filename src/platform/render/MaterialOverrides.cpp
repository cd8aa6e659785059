#include "platform/render/MaterialOverrides.h"

namespace crisp {

std::optional<float> MaterialOverrides::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    if (it == floats_.end())
        return std::nullopt;
    return it->second;
}

std::optional<glm::vec4> MaterialOverrides::GetColor(const std::string& name) const {
    auto it = colors_.find(name);
    if (it == colors_.end())
        return std::nullopt;
    return it->second;
}

void MaterialOverrides::Clear() {
    floats_.clear();
    colors_.clear();
}

}  // namespace crisp
