#pragma once
// Files and the per-user folders. All paths are plain strings; folder paths end in '/'.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace crisp {

using Bytes = std::vector<std::uint8_t>;

// Where the player's data, preferences and log live. By default the XDG folders
// ($XDG_DATA_HOME/crisp/, $XDG_CONFIG_HOME/crisp/, $XDG_STATE_HOME/crisp/); one user folder
// (the --userdir flag or CRISP_USER_DIR) puts all three in it.
class UserFolders {
public:
    static constexpr const char* ENV_USER_DIR = "CRISP_USER_DIR";

    // Chooses the folders: `userDir` if not empty, else $CRISP_USER_DIR, else XDG.
    static void Configure(const std::string& userDir = {});

    // Each is created on first use and ends in a separator.
    static const std::string& DataPath();    // persistent data folder
    static const std::string& ConfigPath();  // preference store
    static const std::string& StatePath();   // log
};

// Why a file could not be read or written, as the system reported it.
struct FileError {
    enum class Cause { None, Missing, Permission, NotRegular, TooLarge, NoSpace, Io };
    Cause cause = Cause::None;
    std::string reason;  // one line for the log or the player: "not a regular file", ...
    explicit operator bool() const { return cause != Cause::None; }
};

class Files {
public:
    // Far above any file the game reads (a save record is under a kilobyte); anything
    // larger is refused before a byte of it is read.
    static constexpr std::size_t MAX_READ_BYTES = 16u << 20;

    struct ReadResult {
        Bytes bytes;
        FileError error;
        bool ok() const { return !error; }
    };

    static bool Exists(const std::string& path);
    // The whole of a regular file of at most `maxBytes`, or why not: missing, permission,
    // not a regular file (a folder, a device, a FIFO), too large, or a read error (EIO).
    // Never throws, never blocks on a FIFO.
    static ReadResult ReadFile(const std::string& path, std::size_t maxBytes = MAX_READ_BYTES);
    // The whole file, or nothing when it cannot be read (ReadFile without the reason).
    static std::optional<Bytes> Read(const std::string& path);
    // Crash-safe replace: writes `temp` beside `path`, flushes it to disk, renames it over
    // `path` and flushes the folder. On failure `path` is untouched and `error` says why.
    static bool WriteAtomic(const std::string& path, const Bytes& bytes, std::string* error = nullptr);
    // The same, and the file that `path` held until now (if any) becomes `backup`. At every
    // instant `path` holds the old or the new bytes, and `backup` an older whole file.
    static bool WriteAtomicKeepingBackup(const std::string& path, const Bytes& bytes, const std::string& backup,
                                         std::string* error = nullptr);
    static bool Rename(const std::string& from, const std::string& to);
    static bool Copy(const std::string& from, const std::string& to);
    static bool Remove(const std::string& path);
    static bool MakeFolders(const std::string& path);  // like mkdir -p
    // A name beside `path` that no file has yet: `path` + "." + tag + "-N".
    static std::string FreeNameBeside(const std::string& path, const std::string& tag);
    static std::string MakeTempFolder(const std::string& prefix);
    static void RemoveTree(const std::string& path);
};

}  // namespace crisp
