#pragma once
// The game's log: information lines to standard output and to the log file. Tests capture
// the lines instead. Lines are written as given, unchanged.
#include <string>
#include <string_view>
#include <vector>

namespace crisp {

class Log {
public:
    static void Info(std::string_view line);

    // Sends lines also to `path` (appended). An unopenable file is reported once and skipped.
    static void OpenFile(const std::string& path);
    static void CloseFile();
    static void SetEcho(bool toStdout);  // on by default
};

// While alive, every logged line is also recorded here, and nothing is echoed.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines_; }
    bool Contains(std::string_view line) const;
    void Clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<std::string> lines_;
    LogCapture* previous_;
};

}  // namespace crisp
