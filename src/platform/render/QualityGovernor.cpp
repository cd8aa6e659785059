#include "platform/render/QualityGovernor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace crisp {

namespace {
int Rank(QualityLevel level) {  // high 0, medium 1, low 2
    switch (level) {
        case QualityLevel::High:
            return 0;
        case QualityLevel::Medium:
            return 1;
        default:
            return 2;
    }
}
}  // namespace

std::vector<QualityStep> QualityGovernor::Ladder(QualityLevel home) {
    const QualityLevel levels[] = {QualityLevel::High, QualityLevel::Medium, QualityLevel::Low};
    std::vector<QualityStep> ladder;
    for (QualityLevel level : levels) {
        if (Rank(level) < Rank(home)) {
            ladder.push_back({level, SCALES[0]});
        } else if (level == home) {
            for (float scale : SCALES) ladder.push_back({level, scale});
        } else {
            ladder.push_back({level, SCALES[std::size(SCALES) - 1]});
        }
    }
    ladder.push_back({QualityLevel::Low, LAST_SCALE});
    return ladder;
}

QualityGovernor::QualityGovernor(QualityLevel home, QualityStep start, double targetMs)
    : ladder_(Ladder(home)), targetMs_(targetMs > 0 ? targetMs : TARGET_MS) {
    fastNeeded_.assign(ladder_.size(), FAST_WINDOWS);
    // The nearest step: the same level first, then the nearest scale.
    float best = 1e9f;
    for (std::size_t i = 0; i < ladder_.size(); ++i) {
        float distance = 10.0f * static_cast<float>(std::abs(Rank(ladder_[i].level) - Rank(start.level))) +
                         std::abs(ladder_[i].scale - start.scale);
        if (distance < best) {
            best = distance;
            rung_ = static_cast<int>(i);
        }
    }
}

void QualityGovernor::Restart() {
    settle_ = SETTLE;
    window_.clear();
    slowRun_ = fastRun_ = 0;
}

bool QualityGovernor::Frame(double ms) {
    if (settle_ > 0) {
        --settle_;
        return false;
    }
    window_.push_back(ms);
    if (static_cast<int>(window_.size()) < WINDOW)
        return false;
    std::nth_element(window_.begin(), window_.begin() + WINDOW / 2, window_.end());
    double median = window_[WINDOW / 2];
    window_.clear();
    lastMedian_ = median;
    ++windowsOnRung_;

    bool slow = median > targetMs_ * SLOW_ABOVE;
    bool fast = median < targetMs_ * HEADROOM;
    slowRun_ = slow ? slowRun_ + 1 : 0;
    fastRun_ = fast ? fastRun_ + 1 : 0;
    int last = static_cast<int>(ladder_.size()) - 1;
    verdict_ = slow && rung_ == last ? Verdict::Cheapest : Verdict::Holding;
    if (slow && rung_ < last && (slowRun_ >= SLOW_WINDOWS || median > targetMs_ * MUCH_SLOWER)) {
        // A climb that did not hold: that step is tried again only after twice the run.
        if (lastMove_ > 0 && windowsOnRung_ <= 2 * FAST_WINDOWS)
            fastNeeded_[rung_] = std::min(fastNeeded_[rung_] * 2, MAX_FAST_WINDOWS);
        Move(+1);
        verdict_ = Verdict::SteppedDown;
        return true;
    }
    if (fast && rung_ > 0 && fastRun_ >= fastNeeded_[rung_ - 1]) {
        Move(-1);
        verdict_ = Verdict::SteppedUp;
        return true;
    }
    return false;
}

void QualityGovernor::Move(int by) {
    rung_ += by;
    lastMove_ = -by;
    windowsOnRung_ = 0;
    Restart();
}

std::string QualityGovernor::Reason() const {
    char text[96];
    double median = lastMedian_;
    switch (verdict_) {
        case Verdict::Measuring:
            return "measuring the frame";
        case Verdict::SteppedDown:
            std::snprintf(text, sizeof text, "frames %.1f ms over %.1f: one step down", median, targetMs_);
            break;
        case Verdict::SteppedUp:
            std::snprintf(text, sizeof text, "frames %.1f ms under %.1f: one step up", median, targetMs_);
            break;
        case Verdict::Cheapest:
            std::snprintf(text, sizeof text, "frames %.1f ms over %.1f on the cheapest step", median, targetMs_);
            break;
        default:
            std::snprintf(text, sizeof text, "frames %.1f ms against %.1f: holding", median, targetMs_);
            break;
    }
    return text;
}

}  // namespace crisp
