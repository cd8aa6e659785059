#include "app/Pictures.h"

#include <stb_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace crisp::test {

namespace {
Region Clip(const Region& r, const glm::ivec2& size) {
    return {glm::clamp(r.min, glm::ivec2(0), size), glm::clamp(r.max, glm::ivec2(0), size)};
}
}  // namespace

glm::vec3 Picture::Mean(const Region& region) const {
    Region r = Clip(region, size);
    glm::dvec3 sum(0.0);
    long count = 0;
    for (int y = r.min.y; y < r.max.y; ++y) {
        for (int x = r.min.x; x < r.max.x; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size.x + x) * 4];
            sum += glm::dvec3(p[0], p[1], p[2]);
            ++count;
        }
    }
    return count ? glm::vec3(sum / static_cast<double>(count)) : glm::vec3(0.0f);
}

double Picture::Variance(const Region& region) const {
    Region r = Clip(region, size);
    double sum = 0, squares = 0;
    long count = 0;
    for (int y = r.min.y; y < r.max.y; ++y) {
        for (int x = r.min.x; x < r.max.x; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size.x + x) * 4];
            double grey = (p[0] + p[1] + p[2]) / 3.0;
            sum += grey;
            squares += grey * grey;
            ++count;
        }
    }
    if (!count)
        return 0;
    double n = static_cast<double>(count);
    double mean = sum / n;
    return squares / n - mean * mean;
}

double Picture::Difference(const Picture& other, const Region& region) const {
    if (other.size != size)
        return 255.0;
    Region r = Clip(region, size);
    double sum = 0;
    long count = 0;
    for (int y = r.min.y; y < r.max.y; ++y) {
        for (int x = r.min.x; x < r.max.x; ++x) {
            std::size_t i = (static_cast<std::size_t>(y) * size.x + x) * 4;
            for (int c = 0; c < 3; ++c) sum += std::abs(int(rgba[i + c]) - int(other.rgba[i + c]));
            count += 3;
        }
    }
    return count ? sum / static_cast<double>(count) : 0.0;
}

Picture LoadPng(const std::string& path) {
    Picture picture;
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data)
        return picture;
    picture.size = {w, h};
    picture.rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return picture;
}

#ifdef CRISP_EXE
int RunCrisp(const std::string& arguments, const std::string& logPath, const std::string& environment,
             bool withoutDisplay) {
    std::string display =
        withoutDisplay ? "-u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY" : "SDL_VIDEODRIVER=offscreen";
    // Mesa's shader cache stays out of it: each run is the same whatever the cache holds, and
    // the cache's writer thread, still at work at the exit after new shaders, crashes
    // LeakSanitizer's stop-the-world in the sanitizer build.
    std::string command = "env " + display + " SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true " + environment +
                          " '" CRISP_EXE "' " + arguments + " > '" + logPath + "' 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif  // CRISP_EXE

}  // namespace crisp::test
