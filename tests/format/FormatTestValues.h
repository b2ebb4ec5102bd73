#pragma once
// How the format tests make their values: the extended value nearest to a
// decimal (MPFR, correctly rounded at 64 bits with the extended exponent range),
// an extended quotient or product of two values, or exact bits.

#include <mpfr.h>

#include <cstdint>
#include <string>

#include "numeric/Extended.h"
#include "support/MpfrExtended.h"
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
    const Extended r = FromMpfr(v);
    mpfr_clear(v);
    return r;
}

// The extended quotient of the integers a / b, one rounding.
inline Extended Quotient(std::int64_t a, std::int64_t b) { return Extended::FromInteger(a) / Extended::FromInteger(b); }

// The extended product a * b, one rounding.
inline Extended Product(std::int64_t a, Extended b) { return Extended::FromInteger(a) * b; }

inline Extended LargestFinite() { return Bits(0, 0x7FFE, 0xFFFFFFFFFFFFFFFF); }
inline Extended SmallestNormal() { return Bits(0, 0x0001, 0x8000000000000000); }

}  // namespace simps::test
