#pragma once
// The game's resource folders and the assets in them. Every asset of a type is read from the
// whole tree of every resource folder, so adding an asset is adding a file. The folders are
// chosen once: $CRISP_ASSETS_DIR (folders separated by ':'), else the "assets" folder beside
// the program or above it (an installed game, a build tree); another platform (a phone's
// packaged files, the web) configures its own.
#include <string>
#include <vector>

namespace crisp {

struct AssetFile {
    std::string path;   // as found, for the log
    std::string name;   // the file name without the type's ending: "white" of "white.skin.json"
    std::string text;   // the whole file
    std::string error;  // why it could not be read; empty when `text` holds it
};

class Assets {
public:
    static constexpr const char* ENV_ASSETS_DIR = "CRISP_ASSETS_DIR";
    static constexpr const char* FOLDER_NAME = "assets";
    // Far above any asset the game has; a larger file is refused unread.
    static constexpr std::size_t MAX_ASSET_BYTES = 1u << 20;

    // Replaces the resource folders (tests, tools, other platforms).
    static void Configure(std::vector<std::string> folders);
    // Back to the default choice, made again on next use.
    static void Reset();
    // The resource folders, each ending in '/'; chosen on first use. May be empty.
    static const std::vector<std::string>& Folders();

    // Every file whose name ends in `ending` (".skin.json") anywhere under the resource
    // folders, folder by folder, each folder's files in the order of their paths, so a
    // catalogue loads the same way on every machine. Files that cannot be read come back
    // with `error` set, never thrown.
    static std::vector<AssetFile> LoadAll(const std::string& ending);
};

}  // namespace crisp
