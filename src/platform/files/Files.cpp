#include "platform/files/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/files/BrowserStorage.h"

namespace crisp {
namespace {

struct Folders {
    std::string data, config, state;
    bool configured = false;
};
Folders& folders() {
    static Folders f;
    return f;
}

std::string WithSeparator(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string XdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && *value == '/')
        return WithSeparator(value) + "crisp/";
    const char* home = std::getenv("HOME");
    std::string base = home && *home ? home : "/tmp";
    return WithSeparator(base) + fallback + "crisp/";
}

const std::string& Ensure(std::string& path) {
    if (!folders().configured)
        UserFolders::Configure();
    Files::MakeFolders(path);
    return path;
}

bool SyncFolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

void UserFolders::Configure(const std::string& userDir) {
    Folders& f = folders();
    std::string dir = userDir;
    if (dir.empty()) {
        const char* env = std::getenv(ENV_USER_DIR);
        if (env && *env)
            dir = env;
    }
    if (!dir.empty()) {
        // Without a working folder to resolve against, a relative folder stays relative.
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
        dir = WithSeparator((ec ? std::filesystem::path(dir) : absolute).lexically_normal().string());
        f.data = f.config = f.state = dir;
    } else {
        f.data = XdgFolder("XDG_DATA_HOME", ".local/share/");
        f.config = XdgFolder("XDG_CONFIG_HOME", ".config/");
        f.state = XdgFolder("XDG_STATE_HOME", ".local/state/");
    }
    f.configured = true;
}

const std::string& UserFolders::DataPath() {
    return Ensure(folders().data);
}
const std::string& UserFolders::ConfigPath() {
    return Ensure(folders().config);
}
const std::string& UserFolders::StatePath() {
    return Ensure(folders().state);
}

bool Files::Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {
FileError ErrorOf(int errnum) {
    using Cause = FileError::Cause;
    switch (errnum) {
        case ENOENT:
        case ENOTDIR:
            return {Cause::Missing, "missing"};
        case EACCES:
        case EPERM:
        case EROFS:
            return {Cause::Permission, "permission denied"};
        case ENOSPC:
        case EDQUOT:
        case EFBIG:  // the process may not make files that large: as good as a full disk
            return {Cause::NoSpace, "no space left on the disk"};
        case EISDIR:
            return {Cause::NotRegular, "not a regular file"};
        default:
            return {Cause::Io, std::strerror(errnum)};
    }
}
}  // namespace

Files::ReadResult Files::ReadFile(const std::string& path, std::size_t maxBytes) {
    ReadResult result;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result.error = ErrorOf(errno);
        return result;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        result.error = ErrorOf(errno);
    } else if (!S_ISREG(st.st_mode)) {
        result.error = {FileError::Cause::NotRegular, "not a regular file"};
    } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        result.error = {FileError::Cause::TooLarge, "too large (" + std::to_string(st.st_size) + " bytes, at most " +
                                                        std::to_string(maxBytes) + ")"};
    } else {
        // Read to the end, not to the size stat gave: a file may change while it is read.
        // One byte past the bound tells a file that grew too large.
        result.bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        for (;;) {
            if (done == result.bytes.size()) {
                if (done > maxBytes)
                    break;
                result.bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(done * 2, 4096)));
            }
            ssize_t n = ::read(fd, result.bytes.data() + done, result.bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result.error = ErrorOf(errno);
                break;
            }
            if (n == 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        if (!result.error && done > maxBytes) {
            result.error = {FileError::Cause::TooLarge, "too large (more than " + std::to_string(maxBytes) + " bytes)"};
        }
        result.bytes.resize(result.error ? 0 : done);
    }
    ::close(fd);
    return result;
}

std::optional<Bytes> Files::Read(const std::string& path) {
    ReadResult read = ReadFile(path);
    if (!read.ok())
        return std::nullopt;
    return std::move(read.bytes);
}

namespace {
// A write error: what was being done, and the system's word for why.
FileError WriteErrorOf(const char* what, int errnum) {
    return {ErrorOf(errnum).cause, std::string(what) + ": " + std::strerror(errnum)};
}

FileError NotRegular(const char* what) {
    return {FileError::Cause::NotRegular, std::string(what) + ": not a regular file"};
}

// The file a write to `path` replaces: `path` with its symbolic links followed, so a save
// linked into a synced folder keeps its link. `exists` and `mode` describe what is there.
struct Target {
    std::string path;
    bool exists = false;
    mode_t mode = 0;
    FileError error;
};
Target TargetOf(const std::string& path) {
    Target t;
    t.path = path;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (::lstat(t.path.c_str(), &st) != 0) {
            if (errno != ENOENT)
                t.error = WriteErrorOf("cannot look at the file", errno);
            return t;  // a new file, perhaps at the end of a dangling link
        }
        if (!S_ISLNK(st.st_mode)) {
            if (!S_ISREG(st.st_mode))
                t.error = NotRegular("refusing to replace the file");
            t.exists = true;
            t.mode = st.st_mode & 07777;
            return t;
        }
        if (hops == 40) {
            t.error = WriteErrorOf("cannot follow the link", ELOOP);
            return t;
        }
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = ::readlink(t.path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
            t.error = WriteErrorOf("cannot follow the link", n < 0 ? errno : ENAMETOOLONG);
            return t;
        }
        std::string next(target.data(), static_cast<std::size_t>(n));
        if (next.empty() || next[0] != '/') {
            std::string::size_type slash = t.path.rfind('/');
            if (slash != std::string::npos)
                next.insert(0, t.path, 0, slash + 1);
        }
        t.path = next;
    }
}

// Writes `bytes` to a new file `temp` with `mode` and flushes it to disk; on failure
// removes it. A leftover of a killed write is removed first, and the file is made afresh:
// whatever else stands at that name (a link, another user's file) is never written into.
FileError WriteSynced(const std::string& temp, const Bytes& bytes, mode_t mode) {
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return WriteErrorOf("cannot create the temporary file", errno);
    auto fail = [&](const char* what) {
        int saved = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return WriteErrorOf(what, saved);
    };
    if (mode != 0 && ::fchmod(fd, mode) != 0)
        return fail("cannot give the temporary file its mode");
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("cannot write the temporary file");
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        return fail("cannot flush the temporary file");
    if (::close(fd) != 0) {
        int saved = errno;
        ::unlink(temp.c_str());
        return WriteErrorOf("cannot close the temporary file", saved);
    }
    return {};
}

FileError ReplaceWith(const std::string& temp, const std::string& path) {
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(temp.c_str());
        return WriteErrorOf("cannot replace the file", saved);
    }
    SyncFolderOf(path);
    BrowserStorage::Changed();
    return {};
}

// Makes the old file at `old` (its bytes `bytes`) the backup: by a second name (a hard link),
// so the bytes are not written again, or where links are not supported, by a copy. The new
// name is not flushed on its own: the folder flush after the replace that follows carries
// it. A crash before that flush finds each name at its old file or its new one, every one
// of them whole (the new save was flushed before its rename): at worst the backup is the
// older record it was before, never a damaged one.
FileError KeepAsBackup(const std::string& old, const Bytes& bytes, const std::string& backup) {
    Target kept = TargetOf(backup);
    if (kept.error)
        return kept.error;
    std::string linkTemp = kept.path + ".tmp";
    ::unlink(linkTemp.c_str());
    if (::link(old.c_str(), linkTemp.c_str()) == 0) {
        if (::rename(linkTemp.c_str(), kept.path.c_str()) == 0)
            return {};
        ::unlink(linkTemp.c_str());
    }
    return Files::WriteFile(backup, bytes);
}
}  // namespace

FileError Files::WriteFile(const std::string& path, const Bytes& bytes) {
    Target target = TargetOf(path);
    if (target.error)
        return target.error;
    std::string temp = target.path + ".tmp";
    if (FileError e = WriteSynced(temp, bytes, target.mode))
        return e;
    return ReplaceWith(temp, target.path);
}

bool Files::WriteAtomic(const std::string& path, const Bytes& bytes, std::string* error) {
    FileError e = WriteFile(path, bytes);
    if (e && error)
        *error = e.reason;
    return !e;
}

Files::WriteResult Files::WriteAtomicKeepingBackup(const std::string& path, const Bytes& bytes,
                                                   const std::string& backup, const Keepable& keepable) {
    WriteResult result;
    Target target = TargetOf(path);
    if (target.error) {
        result.error = target.error;
        return result;
    }
    std::string temp = target.path + ".tmp";
    if ((result.error = WriteSynced(temp, bytes, target.mode)))
        return result;
    // The old file becomes the backup only if it reads as sound: a damaged file that could
    // not be moved aside, or one changed behind the game's back, leaves the backup alone.
    if (target.exists) {
        ReadResult old = ReadFile(target.path);
        if (old.ok() && keepable(old.bytes))
            result.backupError = KeepAsBackup(target.path, old.bytes, backup);
    }
    result.error = ReplaceWith(temp, target.path);
    return result;
}

bool Files::Rename(const std::string& from, const std::string& to, FileError* error) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        if (error)
            *error = WriteErrorOf("cannot rename the file", errno);
        return false;
    }
    SyncFolderOf(to);
    return true;
}

bool Files::Remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool Files::MakeFolders(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return !ec;
}

std::string Files::FreeNameBeside(const std::string& path, const std::string& tag) {
    for (int n = 1;; ++n) {
        std::string candidate = path;
        candidate.append(".").append(tag).append("-").append(std::to_string(n));
        struct stat st;
        if (::lstat(candidate.c_str(), &st) != 0)
            return candidate;
    }
}

std::string Files::MakeTempFolder(const std::string& prefix) {
    std::error_code ec;
    std::string system = std::filesystem::temp_directory_path(ec).string();
    if (ec)
        return {};
    std::string base = system + "/" + prefix + "XXXXXX";
    std::vector<char> buffer(base.begin(), base.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        return {};
    return WithSeparator(buffer.data());
}

void Files::RemoveTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

}  // namespace crisp
