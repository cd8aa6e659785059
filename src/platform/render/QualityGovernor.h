#pragma once
// What auto quality draws, decided from the frame times it is fed: a ladder of steps, each a
// quality level and the scene image's scale against the screen (the UI is always drawn at
// the screen's own size), from the best to the cheapest. The governor takes the median of a
// window of frames, leaves out the first frames of a scene and of a new step (their loads
// and rebuilt images say nothing of the steady frame), and moves one step at a time:
//   down  after SLOW_WINDOWS windows in a row over the target (one, when a window is over
//         it by half again): the frame is missed now, so this is quick;
//   up    after a longer run of windows with headroom under the target, and a step that was
//         left for being too slow needs twice the run before it is tried again, so a frame
//         that sits on the edge between two steps settles on the cheaper one instead of
//         flickering.
// Knows nothing of GL: the renderer feeds it and draws what it says.
#include <string>
#include <vector>

#include "platform/render/Quality.h"

namespace crisp {

struct QualityStep {
    QualityLevel level = QualityLevel::High;
    float scale = 1.0f;  // of the scene image's side against the screen's
    bool operator==(const QualityStep& o) const { return level == o.level && scale == o.scale; }
};

class QualityGovernor {
public:
    static constexpr double TARGET_MS = 1000.0 / 60.0;
    static constexpr int WINDOW = 20;            // frames a median is taken over
    static constexpr int SETTLE = 10;            // frames left out after a scene load or a step
    static constexpr int SLOW_WINDOWS = 2;       // windows over the target before a step down
    static constexpr int FAST_WINDOWS = 6;       // windows with headroom before a step up
    static constexpr int MAX_FAST_WINDOWS = 96;  // the longest run a step up ever waits for
    static constexpr double SLOW_ABOVE = 1.1;    // a window over target x this is slow
    static constexpr double MUCH_SLOWER = 1.5;   // over target x this, one window steps down
    static constexpr double HEADROOM = 0.7;      // a window under target x this has room to climb
    static constexpr float SCALES[] = {1.0f, 0.85f, 0.7f, 0.5f};
    // The last resort, below every ladder: a blurred scene (the UI stays sharp) rather than a
    // missed frame. A two-core software renderer at 540x960 needs it when the machine is
    // busy.
    static constexpr float LAST_SCALE = 0.35f;

    // The steps from the best to the cheapest around `home`, the level a renderer is at
    // ease with: the levels above it at full size, then home at each scale, then the levels
    // below it at the smallest scale, and last the cheapest level at LAST_SCALE. Each step
    // costs less than the one before it.
    static std::vector<QualityStep> Ladder(QualityLevel home);

    // Starts on `start` of the ladder around `home` (the nearest step when it is not on it),
    // holding frames of `targetMs`.
    QualityGovernor(QualityLevel home, QualityStep start, double targetMs = TARGET_MS);

    // One frame's time, from the last frame presented to this one. True when the step changed.
    bool Frame(double ms);
    // A scene was loaded or the frames were interrupted (a pause): what follows starts afresh.
    void Restart();

    QualityStep step() const { return ladder_[rung_]; }
    int rung() const { return rung_; }
    bool settling() const { return settle_ > 0; }  // the frames now are left out
    const std::vector<QualityStep>& ladder() const { return ladder_; }
    // Why the step holds, as a player would read it: "frames 24.1 ms over 16.7: one step down".
    std::string Reason() const;

private:
    void Move(int by);

    std::vector<QualityStep> ladder_;
    double targetMs_;
    std::vector<int> fastNeeded_;  // by rung: windows with headroom before climbing to it
    int rung_ = 0;
    int settle_ = SETTLE;
    std::vector<double> window_;
    int slowRun_ = 0, fastRun_ = 0;
    int windowsOnRung_ = 0;
    double lastMedian_ = 0;
    int lastMove_ = 0;  // -1 down, +1 up, 0 none yet
    enum class Verdict { Measuring, Holding, SteppedDown, SteppedUp, Cheapest } verdict_ = Verdict::Measuring;
};

}  // namespace crisp
