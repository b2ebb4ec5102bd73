#pragma once
// How the format tests make their values: the extended value nearest to a
// decimal (MPFR, correctly rounded at 64 bits with the extended exponent range),
// an extended quotient or product of two values, or exact bits.

#include <mpfr.h>

#include <string>

#include "numeric/Extended.h"
#include "support/MpfrRange.h"
#include "support/Bits.h"

namespace simps::test {

// The extended value nearest to `decimal` (ties to even).
inline Extended Nearest(const char* decimal) {
    ExtendedRange range;
    mpfr_t v;
    mpfr_init2(v, 64);
    int ternary = mpfr_strtofr(v, decimal, nullptr, 10, MPFR_RNDN);
    mpfr_subnormalize(v, ternary, MPFR_RNDN);
    long double r = mpfr_get_ld(v, MPFR_RNDN);
    mpfr_clear(v);
    return r;
}

// Kept out of reach of the optimiser, so the operations below run at run time
// under the control word in force (64-bit significand, round to nearest).
inline long double Opaque(long double x) {
    volatile long double v = x;
    return v;
}

// The extended quotient a / b, one rounding.
inline Extended Quotient(long double a, long double b) { return Opaque(a) / Opaque(b); }

// The extended product a * b, one rounding.
inline Extended Product(long double a, Extended b) { return Opaque(a) * Opaque(b.value()); }

inline Extended LargestFinite() { return Bits(0, 0x7FFE, 0xFFFFFFFFFFFFFFFF); }
inline Extended SmallestNormal() { return Bits(0, 0x0001, 0x8000000000000000); }

}  // namespace simps::test
