#include "platform/files/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>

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
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string XdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && *value == '/') return WithSeparator(value) + "crisp/";
    const char* home = std::getenv("HOME");
    std::string base = home && *home ? home : "/tmp";
    return WithSeparator(base) + fallback + "crisp/";
}

const std::string& Ensure(std::string& path) {
    if (!folders().configured) UserFolders::Configure();
    Files::MakeFolders(path);
    return path;
}

bool SyncFolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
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
        if (env && *env) dir = env;
    }
    if (!dir.empty()) {
        dir = WithSeparator(std::filesystem::absolute(dir).lexically_normal().string());
        f.data = f.config = f.state = dir;
    } else {
        f.data = XdgFolder("XDG_DATA_HOME", ".local/share/");
        f.config = XdgFolder("XDG_CONFIG_HOME", ".config/");
        f.state = XdgFolder("XDG_STATE_HOME", ".local/state/");
    }
    f.configured = true;
}

const std::string& UserFolders::DataPath() { return Ensure(folders().data); }
const std::string& UserFolders::ConfigPath() { return Ensure(folders().config); }
const std::string& UserFolders::StatePath() { return Ensure(folders().state); }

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
        return {Cause::Permission, "permission denied"};
    case ENOSPC:
    case EDQUOT:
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
                if (done > maxBytes) break;
                result.bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(done * 2, 4096)));
            }
            ssize_t n = ::read(fd, result.bytes.data() + done, result.bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result.error = ErrorOf(errno);
                break;
            }
            if (n == 0) break;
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
    if (!read.ok()) return std::nullopt;
    return std::move(read.bytes);
}

namespace {
// Writes `bytes` to a new file `temp` and flushes it to disk; on failure removes it.
bool WriteSynced(const std::string& temp, const Bytes& bytes, std::string* error) {
    auto fail = [&](const char* what) {
        int saved = errno;
        if (error) *error = std::string(what) + ": " + std::strerror(saved);
        return false;
    };
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create the temporary file");
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int saved = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            errno = saved;
            return fail("cannot write the temporary file");
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        int saved = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = saved;
        return fail("cannot flush the temporary file");
    }
    if (::close(fd) != 0) {
        int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail("cannot close the temporary file");
    }
    return true;
}

bool ReplaceWith(const std::string& temp, const std::string& path, std::string* error) {
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(temp.c_str());
        if (error) *error = std::string("cannot replace the file: ") + std::strerror(saved);
        return false;
    }
    SyncFolderOf(path);
    return true;
}
}  // namespace

bool Files::WriteAtomic(const std::string& path, const Bytes& bytes, std::string* error) {
    std::string temp = path + ".tmp";
    return WriteSynced(temp, bytes, error) && ReplaceWith(temp, path, error);
}

bool Files::WriteAtomicKeepingBackup(const std::string& path, const Bytes& bytes, const std::string& backup,
                                     std::string* error) {
    std::string temp = path + ".tmp";
    if (!WriteSynced(temp, bytes, error)) return false;
    // The old file gets its second name by a hard link, so `path` itself never goes missing;
    // where links are not supported, its bytes are copied instead.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        std::string linkTemp = backup + ".tmp";
        ::unlink(linkTemp.c_str());
        bool kept = ::link(path.c_str(), linkTemp.c_str()) == 0 && ::rename(linkTemp.c_str(), backup.c_str()) == 0;
        if (!kept) {
            ::unlink(linkTemp.c_str());
            auto old = Read(path);
            kept = old && WriteAtomic(backup, *old);
        }
        if (!kept) {
            int saved = errno;
            ::unlink(temp.c_str());
            if (error) *error = std::string("cannot keep the backup: ") + std::strerror(saved);
            return false;
        }
    }
    return ReplaceWith(temp, path, error);
}

bool Files::Rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    SyncFolderOf(to);
    return true;
}

bool Files::Copy(const std::string& from, const std::string& to) {
    auto bytes = Read(from);
    return bytes && WriteAtomic(to, *bytes);
}

bool Files::Remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool Files::MakeFolders(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return !ec;
}

std::string Files::FreeNameBeside(const std::string& path, const std::string& tag) {
    for (int n = 1;; ++n) {
        std::string candidate = path + "." + tag + "-" + std::to_string(n);
        struct stat st;
        if (::lstat(candidate.c_str(), &st) != 0) return candidate;
    }
}

std::string Files::MakeTempFolder(const std::string& prefix) {
    std::string base = std::filesystem::temp_directory_path().string() + "/" + prefix + "XXXXXX";
    std::vector<char> buffer(base.begin(), base.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) return {};
    return WithSeparator(buffer.data());
}

void Files::RemoveTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

}  // namespace crisp
