/*
 * Encodes tightly packed RGBA pixels as a PNG file and, separately, makes up names for such files
 * from the local time.
 */
#include "backend/desktop/Screenshot.h"

#include <stb_image_write.h>

#include <ctime>

#include "platform/files/Files.h"

namespace crisp {

bool Screenshot::WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, const glm::ivec2& size) {
    // Widening before the multiplication keeps a large picture's byte count from overflowing int;
    // 2x2 needs 16 bytes, and a longer buffer passes with its tail unused.
    if (size.x <= 0 || size.y <= 0 || rgba.size() < static_cast<std::size_t>(size.x) * size.y * 4)
        return false;
    return stbi_write_png(path.c_str(), size.x, size.y, 4, rgba.data(), size.x * 4) != 0;
}

std::string Screenshot::NewPathInDataFolder() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string path = UserFolders::DataPath() + "crisp-" + stamp + ".png";
    // The stamp counts whole seconds, so a second picture within the same one finds its name
    // taken.
    return Files::Exists(path) ? Files::FreeNameBeside(path, "shot") : path;
}

}  // namespace crisp
