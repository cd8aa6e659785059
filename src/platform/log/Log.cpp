#include "platform/log/Log.h"

#include <algorithm>
#include <cstdio>

namespace crisp {
namespace {
struct LogState {
    std::FILE* file = nullptr;
    bool echo = true;
    LogCapture* capture = nullptr;
};
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

void Log::Info(std::string_view line) {
    LogState& s = state();
    if (s.capture) {
        s.capture->lines_.emplace_back(line);
    } else if (s.echo) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    if (s.file) {
        std::fwrite(line.data(), 1, line.size(), s.file);
        std::fputc('\n', s.file);
        std::fflush(s.file);
    }
}

void Log::OpenFile(const std::string& path) {
    CloseFile();
    state().file = std::fopen(path.c_str(), "a");
    if (!state().file)
        Info("Cannot open the log file " + path + "; logging to the console only");
}

void Log::CloseFile() {
    if (state().file)
        std::fclose(state().file);
    state().file = nullptr;
}

void Log::SetEcho(bool toStdout) {
    state().echo = toStdout;
}

LogCapture::LogCapture() : previous_(state().capture) {
    state().capture = this;
}
LogCapture::~LogCapture() {
    state().capture = previous_;
}

bool LogCapture::Contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

}  // namespace crisp
