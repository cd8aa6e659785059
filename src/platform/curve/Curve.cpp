#include "platform/curve/Curve.h"

#include <algorithm>
#include <cmath>

namespace crisp {

Curve::Curve(const std::vector<Key>& keys) {
    for (const Key& k : keys) AddKey(k);
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    if (t1 == t0)
        return Constant(v1);
    float slope = (v1 - v0) / (t1 - t0);
    return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t1 == t0)
        return Constant(v1);
    return Curve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

void Curve::AddKey(const Key& key) {
    if (!std::isfinite(key.time))
        return;
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time, [](const Key& k, float t) { return k.time < t; });
    if (at != keys_.end() && at->time == key.time)
        *at = key;
    else
        keys_.insert(at, key);
}

float Curve::Evaluate(float time) const {
    if (keys_.empty())
        return 0.0f;
    // Not-a-number lands on the first key rather than spreading.
    if (!(time > keys_.front().time))
        return keys_.front().value;
    if (time >= keys_.back().time)
        return keys_.back().value;
    auto right = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Key& k) { return t < k.time; });
    const Key& b = *right;
    const Key& a = *(right - 1);
    float span = b.time - a.time;
    float s = (time - a.time) / span;
    float s2 = s * s, s3 = s2 * s;
    // Hermite basis; the tangents are slopes per unit of time, so they scale with the span.
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    // An infinite tangent is a step: the piece holds its left value.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent))
        return a.value;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace crisp
