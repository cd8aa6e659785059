#pragma once
// An authored function from a float to a float: keyframes joined by cubic Hermite pieces,
// each key with the slope the curve leaves it with and the slope it arrives at it with.
// Before the first key and after the last the curve holds the end key's value. A curve
// with no keys is 0 everywhere.
#include <vector>

namespace crisp {

class Curve {
public:
    struct Key {
        float time = 0.0f;
        float value = 0.0f;
        float inTangent = 0.0f;   // slope arriving from the left
        float outTangent = 0.0f;  // slope leaving to the right
    };

    Curve() = default;
    explicit Curve(const std::vector<Key>& keys);  // sorted by time on the way in

    // The straight line through (t0, v0) and (t1, v1), held flat outside them.
    static Curve Linear(float t0, float v0, float t1, float v1);
    // The common default: 0 at 0 rising straight to 1 at 1.
    static Curve Linear01() { return Linear(0.0f, 0.0f, 1.0f, 1.0f); }
    // Starts and ends flat: slow out of 0, slow into 1.
    static Curve EaseInOut(float t0, float v0, float t1, float v1);
    static Curve Constant(float value) { return Curve({{0.0f, value, 0.0f, 0.0f}}); }

    void AddKey(const Key& key);  // keeps the keys sorted; a key at an existing time replaces it
    const std::vector<Key>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }

    float Evaluate(float time) const;

private:
    std::vector<Key> keys_;
};

}  // namespace crisp
