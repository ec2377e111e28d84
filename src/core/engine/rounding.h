// Rounding rules of the system: to nearest with halves to even, and clamping to 16 bits.
#pragma once

#include <QtGlobal>

#include <cmath>

namespace zumbrel::engine {

// Nearest integer, halves to even (the default IEEE rounding mode).
inline double roundHalfEven(double v) {
    return std::nearbyint(v);
}

// Clamps to the 16-bit range where a value is stored.
inline qint16 clampTo16(double v) {
    if (!(v >= -32768.0)) return v != v ? 0 : -32768; // NaN and large negatives
    if (v > 32767.0) return 32767;
    return qint16(v);
}

// Nearest integer, halves to even, then clamped to 16 bits.
inline qint16 round16(double v) {
    return clampTo16(roundHalfEven(v));
}

// Integer division rounded away from zero (b not 0): divideAwayFromZero(7, 5) = 2,
// divideAwayFromZero(-1, 5) = -1.
constexpr int divideAwayFromZero(int a, int b) {
    const int q = a / b;
    return q * b == a ? q : ((a < 0) == (b < 0) ? q + 1 : q - 1);
}

} // namespace zumbrel::engine
