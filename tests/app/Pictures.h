#pragma once
// Screenshots of the real program, for tests that look at what is drawn: run crisp on SDL's
// offscreen driver, load its PNG, and measure regions of it.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace crisp::test {

// A rectangle of a picture in pixels, x right and y down; max is exclusive.
struct Region {
    glm::ivec2 min{0};
    glm::ivec2 max{0};
};

struct Picture {
    glm::ivec2 size{0};
    std::vector<std::uint8_t> rgba;  // rows from the top

    bool empty() const { return rgba.empty(); }
    Region Whole() const { return {{0, 0}, size}; }
    glm::vec3 Mean(const Region& r) const;   // 0..255 per channel
    double Variance(const Region& r) const;  // of the grey level, over the region
    // Mean absolute difference per channel from `other` over the region (same sizes).
    double Difference(const Picture& other, const Region& r) const;
};

Picture LoadPng(const std::string& path);  // empty when it cannot be read

// Runs the game with `arguments` and `environment` ("NAME=value ..."), on the offscreen
// driver unless `withoutDisplay` (then with no display at all). The exit code; its output
// goes to `logPath`.
int RunCrisp(const std::string& arguments, const std::string& logPath, const std::string& environment = "",
             bool withoutDisplay = false);

}  // namespace crisp::test
