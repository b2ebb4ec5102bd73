#pragma once
// The 80-bit extended format: 1 sign bit, 15-bit biased exponent (bias 16383),
// 64-bit significand with an explicit integer bit.
//
// An Extended holds its 80 bits as integers, exactly as built, on every
// compiler; a backend turns them into a result only to compute. The backend
// is chosen at build time (SIMPS_EXTENDED_X87, set by CMake):
//   1  the x87 unit of GCC and Clang on x86-64 (ExtendedX87.h),
//   0  the software arithmetic (ExtendedSoft.h), everywhere else.
// Both give the bits and the sticky flags the x87 unit gives under the
// program's control words (64-bit precision, round to nearest even).
// Arithmetic runs with every exception masked; faults are found from the
// sticky flags (see Fpu.h), never by trapping.

#include <bit>
#include <cstdint>

#ifndef SIMPS_EXTENDED_X87
#error "SIMPS_EXTENDED_X87 must be defined (0 or 1) by the build"
#endif
#if SIMPS_EXTENDED_X87 && !(defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)))
#error "The x87 backend is tested on x86-64 with GCC or Clang only; build with -DSIMPS_SOFT_EXTENDED=ON elsewhere"
#endif

namespace simps {

class Extended {
public:
    constexpr Extended() = default;

    // Builds a value from its fields; `biasedExponent` uses its low 15 bits.
    static constexpr Extended FromBits(bool sign, std::uint16_t biasedExponent, std::uint64_t significand) {
        return Extended(significand,
                        static_cast<std::uint16_t>((biasedExponent & 0x7FFFu) | (sign ? 0x8000u : 0u)));
    }

    // Builds a value from its top 16 bits (sign and biased exponent) and its significand.
    static constexpr Extended FromSignExponent(std::uint16_t signExponent, std::uint64_t significand) {
        return Extended(significand, signExponent);
    }

    // The integer n, exactly (every 64-bit integer fits the significand).
    static constexpr Extended FromInteger(std::int64_t n) {
        const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
        const Extended v = FromUnsigned(magnitude);
        return n < 0 ? FromBits(true, v.biasedExponent(), v.significand()) : v;
    }
    static constexpr Extended FromUnsigned(std::uint64_t n) {
        if (n == 0) return Extended();
        const int shift = std::countl_zero(n);
        return FromBits(false, static_cast<std::uint16_t>(kBias + 63 - shift), n << shift);
    }

    constexpr bool sign() const { return (signExponent_ & 0x8000u) != 0; }
    constexpr std::uint16_t biasedExponent() const { return static_cast<std::uint16_t>(signExponent_ & 0x7FFFu); }
    constexpr std::uint64_t significand() const { return significand_; }
    // Sign and biased exponent together, as the top 16 bits of the 80.
    constexpr std::uint16_t signExponent() const { return signExponent_; }

    // Same bits, including the sign of zero.
    constexpr bool identical(const Extended& o) const {
        return significand_ == o.significand_ && signExponent_ == o.signExponent_;
    }

    // Rounded once each, by the backend.
    friend inline Extended operator+(Extended a, Extended b);
    friend inline Extended operator-(Extended a, Extended b);
    friend inline Extended operator*(Extended a, Extended b);
    friend inline Extended operator/(Extended a, Extended b);
    // Exact: flips the sign bit of any encoding, sets no flag.
    friend constexpr Extended operator-(Extended a) {
        return Extended(a.significand_, static_cast<std::uint16_t>(a.signExponent_ ^ 0x8000u));
    }
    // Ordered comparisons signal an invalid operation on a NaN; == and != do
    // only on a signalling NaN (as the x87 comparisons compilers emit).
    friend inline bool operator<(Extended a, Extended b);
    friend inline bool operator>(Extended a, Extended b);
    friend inline bool operator<=(Extended a, Extended b);
    friend inline bool operator>=(Extended a, Extended b);
    friend inline bool operator==(Extended a, Extended b);
    friend inline bool operator!=(Extended a, Extended b);

private:
    static constexpr int kBias = 16383;

    constexpr Extended(std::uint64_t significand, std::uint16_t signExponent)
        : significand_(significand), signExponent_(signExponent) {}

    // The first ten bytes are the format's memory layout on a little-endian machine.
    std::uint64_t significand_ = 0;
    std::uint16_t signExponent_ = 0;
};

// Exact absolute value (clears the sign bit; never faults).
constexpr Extended Abs(Extended x) { return Extended::FromBits(false, x.biasedExponent(), x.significand()); }

}  // namespace simps

#if SIMPS_EXTENDED_X87
#include "numeric/ExtendedX87.h"
#else
#include "numeric/ExtendedSoft.h"
#endif
