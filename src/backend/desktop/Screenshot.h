#pragma once
// Writes RGBA pixels (rows from the top) as a PNG file.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace crisp {

class Screenshot {
public:
    static bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, const glm::ivec2& size);
    // A fresh name in the data folder: crisp-YYYYMMDD-HHMMSS.png.
    static std::string NewPathInDataFolder();
};

}  // namespace crisp
