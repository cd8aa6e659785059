#pragma once
// Named shader values set on one renderer without touching the material it shares with
// others. The renderer knows "_Color", "_EmissionColor", "_Smoothness" and "_TimingSeed";
// other names are kept for the content that reads them.
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <string>

namespace crisp {

class MaterialOverrides {
public:
    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    void SetColor(const std::string& name, const glm::vec4& value) { colors_[name] = value; }
    std::optional<float> GetFloat(const std::string& name) const;
    std::optional<glm::vec4> GetColor(const std::string& name) const;
    bool IsEmpty() const { return floats_.empty() && colors_.empty(); }
    void Clear();

private:
    std::map<std::string, float> floats_;
    std::map<std::string, glm::vec4> colors_;
};

}  // namespace crisp
