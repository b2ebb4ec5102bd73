/*
 * Converts and scales Extended values by working directly on their sign, biased exponent and
 * 64-bit significand. The significand holds its leading 1 explicitly, so a normal value is
 * significand * 2^(biased exponent - kBias - 63), and each function here relies on that.
 */
#include "plot/Values.h"

#include <cmath>
#include <limits>

namespace simps::plot {

namespace {
constexpr int kBias = 16383;
constexpr std::uint64_t kIntegerBit = 0x8000000000000000u;
}  // namespace

Extended TimesPowerOfTwo(Extended v, int k) {
    if (IsZero(v) || !IsFinite(v)) return v;
    // Scaling changes only the exponent, so no significand bit is lost. Results outside the normal
    // range keep their sign as a zero or an infinity.
    const int exponent = v.biasedExponent() + k;
    if (exponent <= 0) return Extended::FromBits(v.sign(), 0, 0);
    if (exponent >= 0x7FFF) return Extended::FromBits(v.sign(), 0x7FFF, kIntegerBit);
    return Extended::FromBits(v.sign(), static_cast<std::uint16_t>(exponent), v.significand());
}

double ToDouble(Extended v) {
    if (IsNaN(v)) return std::numeric_limits<double>::quiet_NaN();
    double magnitude = 0;
    if (!IsFinite(v))
        magnitude = std::numeric_limits<double>::infinity();
    else if (!IsZero(v))
        magnitude = std::ldexp(static_cast<double>(v.significand()), v.biasedExponent() - kBias - 63);
    return v.sign() ? -magnitude : magnitude;
}

Extended FromDouble(double d) {
    // Zeros, infinities and NaNs leave here too, not just subnormals.
    if (!std::isnormal(d)) return Extended();
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(d), &exponent);  // in [0.5, 1)
    // Scaling [0.5, 1) by 2^64 always sets the top bit. For 1.0, frexp gives 0.5 and exponent 1,
    // hence the "- 1" that makes the biased exponent 16383.
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    return Extended::FromBits(d < 0, static_cast<std::uint16_t>(exponent - 1 + kBias), significand);
}

std::int64_t Floor(Extended v) {
    const int e = v.biasedExponent() - kBias;  // |v| = significand * 2^(e - 63)
    if (IsZero(v) || e < 0) return v.sign() && !IsZero(v) ? -1 : 0;
    const std::uint64_t significand = v.significand();
    const auto whole = static_cast<std::int64_t>(significand >> (63 - e));
    // Shifting out the integer bits leaves the fraction; e < 63 avoids an undefined shift by 64.
    // For -2.5, e is 1, whole is 2 and the fraction is not 0, so the result is -3.
    const bool fraction = e < 63 && (significand << (e + 1)) != 0;
    if (!v.sign()) return whole;
    return fraction ? -whole - 1 : -whole;
}

}  // namespace simps::plot
