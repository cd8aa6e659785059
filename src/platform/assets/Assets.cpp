#include "platform/assets/Assets.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/files/Files.h"

namespace crisp {
namespace {

namespace fs = std::filesystem;

std::optional<std::vector<std::string>>& Chosen() {
    static std::optional<std::vector<std::string>> folders;
    return folders;
}

std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::vector<std::string> FromEnvironment(const char* value) {
    std::vector<std::string> folders;
    std::string list = value;
    std::size_t begin = 0;
    while (begin <= list.size()) {
        const std::size_t end = std::min(list.find(':', begin), list.size());
        if (end > begin)
            folders.push_back(WithSeparator(list.substr(begin, end - begin)));
        begin = end + 1;
    }
    return folders;
}

// The "assets" folder beside the running program, or in one of the few folders above it:
// an installed game keeps it beside the binary, a build tree keeps it at its top.
std::vector<std::string> BesideProgram() {
    std::error_code ec;
    fs::path at = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    at = at.parent_path();
    for (int up = 0; up < 4 && !at.empty(); ++up, at = at.parent_path()) {
        const fs::path candidate = at / Assets::FOLDER_NAME;
        if (fs::is_directory(candidate, ec))
            return {WithSeparator(candidate.string())};
        if (at == at.root_path())
            break;
    }
    return {};
}

bool EndsWith(const std::string& s, const std::string& ending) {
    return s.size() > ending.size() && s.compare(s.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

void Assets::Configure(std::vector<std::string> folders) {
    for (std::string& f : folders) f = WithSeparator(std::move(f));
    Chosen() = std::move(folders);
}

void Assets::Reset() {
    Chosen().reset();
}

const std::vector<std::string>& Assets::Folders() {
    auto& chosen = Chosen();
    if (!chosen) {
        const char* env = std::getenv(ENV_ASSETS_DIR);
        chosen = env && *env ? FromEnvironment(env) : BesideProgram();
    }
    return *chosen;
}

std::vector<AssetFile> Assets::LoadAll(const std::string& ending) {
    std::vector<AssetFile> found;
    for (const std::string& folder : Folders()) {
        std::vector<std::string> paths;
        std::error_code ec;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            std::error_code typeError;
            if (EndsWith(name, ending) && !it->is_directory(typeError))
                paths.push_back(it->path().string());
        }
        std::sort(paths.begin(), paths.end());
        for (std::string& path : paths) {
            AssetFile file;
            const std::string name = fs::path(path).filename().string();
            file.name = name.substr(0, name.size() - ending.size());
            Files::ReadResult read = Files::ReadFile(path, MAX_ASSET_BYTES);
            if (read.ok())
                file.text.assign(read.bytes.begin(), read.bytes.end());
            else
                file.error = read.error.reason;
            file.path = std::move(path);
            found.push_back(std::move(file));
        }
    }
    return found;
}

}  // namespace crisp
