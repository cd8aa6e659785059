#pragma once
// Where text sits within its box.
namespace crisp {

// In rows from the top, left to right: the fractions below read the grid from the order.
// clang-format off
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
// clang-format on

// 0, 0.5 or 1 across (left to right) and down (top to bottom).
inline float HorizontalFraction(TextAnchor a) {
    return 0.5f * static_cast<float>(static_cast<int>(a) % 3);
}
inline float VerticalFraction(TextAnchor a) {
    return 0.5f * static_cast<float>(static_cast<int>(a) / 3);
}

enum class FontWeight { Regular, Bold };

}  // namespace crisp
