#pragma once
// Values for the engine tests, each built exactly from its bits or an
// integer, or with the one rounding of an extended operation written out:
// the same bits on every backend.

#include <mpfr.h>

#include <cstdint>

#include "numeric/Extended.h"
#include "support/Bits.h"
#include "support/MpfrExtended.h"

namespace simps::test {

inline Extended Int(std::int64_t n) { return Extended::FromInteger(n); }

// 2^k, for k in the normal range (-16382 ... 16383).
inline Extended TwoTo(int k) { return Bits(0, static_cast<std::uint16_t>(16383 + k), 0x8000000000000000); }

// The quotient a / b, rounded once: exact when b is a power of two, and the
// extended value nearest to the decimal a * 10^-k when b = 10^k.
inline Extended Quotient(std::int64_t a, std::int64_t b) { return Int(a) / Int(b); }

inline Extended LargestFinite() { return Bits(0, 0x7FFE, 0xFFFFFFFFFFFFFFFF); }
inline Extended SmallestNormal() { return Bits(0, 0x0001, 0x8000000000000000); }

inline bool IsFinite(Extended v) { return v.biasedExponent() != 0x7FFF; }

// The next value above the positive normal value v.
inline Extended NextUp(Extended v) {
    EXPECT_FALSE(v.sign());
    if (v.significand() == 0xFFFFFFFFFFFFFFFF)
        return Bits(0, static_cast<std::uint16_t>(v.biasedExponent() + 1), 0x8000000000000000);
    return Bits(0, v.biasedExponent(), v.significand() + 1);
}

// The integer part of v, |v| < 2^63, read from the bits (rounds towards zero).
inline std::int64_t Truncate(Extended v) {
    const int e = v.biasedExponent() - 16383;  // v = significand * 2^(e - 63)
    EXPECT_LT(e, 63);
    if (e < 0) return 0;
    const auto magnitude = static_cast<std::int64_t>(v.significand() >> (63 - e));
    return v.sign() ? -magnitude : magnitude;
}

// The integer nearest to v, |v| < 2^63, halves away from zero.
inline Extended RoundToInteger(Extended v) {
    std::int64_t n = Truncate(v);
    const Extended fraction = v - Int(n);  // exact: the bits of v below its units
    if (!(Abs(fraction) < TwoTo(-1))) n += v.sign() ? -1 : 1;
    return Int(n);
}

// The double nearest to the finite value v, through MPFR from the bits.
inline double ToDouble(Extended v) {
    mpfr_t m;
    mpfr_init2(m, 64);
    SetMpfr(m, v);
    const double d = mpfr_get_d(m, MPFR_RNDN);
    mpfr_clear(m);
    return d;
}

}  // namespace simps::test
