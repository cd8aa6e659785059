#include "backend/desktop/FrameStats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace crisp {

void FrameStats::FramePresented() {
    Clock::time_point now = Clock::now();
    if (count_ == 0) {
        firstFrameMs_ = std::chrono::duration<double, std::milli>(now - start_).count();
        firstFrameUnixNs_ =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
    } else {
        frameMs_.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
    }
    last_ = now;
    ++count_;
}

double FrameStats::MeanMs() const {
    if (frameMs_.empty())
        return 0;
    return std::accumulate(frameMs_.begin(), frameMs_.end(), 0.0) / static_cast<double>(frameMs_.size());
}

double FrameStats::PercentileMs(double p) const {
    if (frameMs_.empty())
        return 0;
    std::vector<double> sorted = frameMs_;
    std::sort(sorted.begin(), sorted.end());
    auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

std::string FrameStats::Line() const {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char line[256];
    std::snprintf(line, sizeof line,
                  "stats frames=%zu mean_ms=%.3f p99_ms=%.3f max_ms=%.3f first_frame_ms=%.1f "
                  "first_frame_unix_ns=%lld peak_rss_kb=%ld",
                  count_, MeanMs(), PercentileMs(99.0), PercentileMs(100.0), firstFrameMs_,
                  static_cast<long long>(firstFrameUnixNs_), usage.ru_maxrss);
    return line;
}

}  // namespace crisp
