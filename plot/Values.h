#pragma once
// Small exact helpers on Extended for drawing: classification, scaling by
// powers of two, and the bridge to double for pixel coordinates. None of them
// uses the arithmetic, so they give the same on every backend.

#include <cstdint>

#include "numeric/Extended.h"

namespace simps::plot {

inline Extended Int(std::int64_t n) { return Extended::FromInteger(n); }

inline bool IsFinite(Extended v) { return v.biasedExponent() != 0x7FFF; }
inline bool IsNaN(Extended v) { return v.biasedExponent() == 0x7FFF && v.significand() != 0x8000000000000000u; }
// Zero of either sign; subnormal values count as zero too.
inline bool IsZero(Extended v) { return v.biasedExponent() == 0; }
// -1, 0 or 1 (0 for zero and for NaN).
inline int SignOf(Extended v) { return IsZero(v) || IsNaN(v) ? 0 : (v.sign() ? -1 : 1); }

// v * 2^k for a normal v, exactly; 0 when the result falls below the normal
// range, an infinity when it rises above it. Zero, infinities and NaNs stay.
Extended TimesPowerOfTwo(Extended v, int k);

// The double nearest to v (subnormal values give 0; beyond double's range
// an infinity; a NaN gives a NaN).
double ToDouble(Extended v);

// The value of a double, exactly (0 for a subnormal double).
Extended FromDouble(double d);

// The largest integer not above v. Precondition: |v| < 2^62.
std::int64_t Floor(Extended v);

}  // namespace simps::plot
