#pragma once
// Frame-time figures of a run, printed with --stats as one line of key=value pairs that
// scripts read:
//   stats frames=N mean_ms=… p99_ms=… max_ms=… first_frame_ms=… first_frame_unix_ns=… peak_rss_kb=…
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace crisp {

class FrameStats {
public:
    using Clock = std::chrono::steady_clock;

    explicit FrameStats(Clock::time_point processStart) : start_(processStart) {}

    // Call right after each frame is on screen.
    void FramePresented();
    std::size_t frames() const { return count_; }
    double MeanMs() const;
    double PercentileMs(double p) const;  // p in 0..100
    std::string Line() const;

private:
    Clock::time_point start_;
    Clock::time_point last_{};
    std::size_t count_ = 0;
    double firstFrameMs_ = 0;
    std::int64_t firstFrameUnixNs_ = 0;
    std::vector<double> frameMs_;  // from the second frame on: the first includes start-up
};

}  // namespace crisp
