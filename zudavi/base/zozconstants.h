#pragma once
// The numeric constants the math shares, defined once so that every file computes with the same bits.

#include <limits>
#include <numbers>

namespace zudavi {

// 2^-52, the gap between 1 and the next double: the tolerance of the math's zero tests.
inline constexpr double kZozEpsilon = std::numeric_limits<double>::epsilon();
inline constexpr double kZozPi = std::numbers::pi;
inline constexpr double kZozDegToRad = kZozPi / 180.0;
inline constexpr double kZozRadToDeg = 180.0 / kZozPi;
// Quaternions work on half angles.
inline constexpr double kZozHalfDegToRad = kZozPi / 360.0;
inline constexpr double kZozHalfRadToDeg = 360.0 / kZozPi;

} // namespace zudavi
