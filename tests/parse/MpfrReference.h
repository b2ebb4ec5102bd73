#pragma once
// Two references computed with MPFR, independent of the code under test:
//  - NearestExtended: the extended value nearest to a decimal number;
//  - SequenceValue: the conversion's defined sequence of extended operations
//    (digit accumulation, then the three-table scaling), each operation rounded
//    to 64 bits with gradual underflow, the tables made here by MPFR.

#include <mpfr.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "numeric/Extended.h"
#include "support/MpfrExtended.h"
#include "support/MpfrRange.h"

namespace simps::test {

class Mpfr {
public:
    Mpfr() { mpfr_init2(x, 64); }
    ~Mpfr() { mpfr_clear(x); }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;
    mpfr_t x;
};

inline Extended ToExtended(const mpfr_t v) { return FromMpfr(v); }

// `decimal` in C syntax ("123e-4"), rounded once to extended.
inline Extended NearestExtended(const std::string& decimal) {
    ExtendedRange range;
    Mpfr v;
    int t = mpfr_strtofr(v.x, decimal.c_str(), nullptr, 10, MPFR_RNDN);
    t = mpfr_subnormalize(v.x, t, MPFR_RNDN);
    return ToExtended(v.x);
}

struct SequenceResult {
    bool overflowed = false;
    Extended value;
};

// The conversion's value for sign, the digits of integer part and fraction
// taken together, and the total exponent n.
inline SequenceResult SequenceValue(bool negative, std::string_view digits, long long n) {
    ExtendedRange range;
    mpfr_clear_flags();
    Mpfr v, factor;
    mpfr_set_zero(v.x, 1);
    for (char c : digits) {
        int t = mpfr_mul_ui(v.x, v.x, 10, MPFR_RNDN);
        mpfr_subnormalize(v.x, t, MPFR_RNDN);
        t = mpfr_add_ui(v.x, v.x, static_cast<unsigned long>(c - '0'), MPFR_RNDN);
        mpfr_subnormalize(v.x, t, MPFR_RNDN);
    }
    if (n <= -5120) {
        mpfr_set_zero(v.x, 1);
    } else if (n != 0) {
        const unsigned long m = static_cast<unsigned long>(n < 0 ? -n : n);
        const unsigned long powers[3] = {m % 32, 32 * ((m / 32) % 16), 512 * (m / 512)};
        for (int i = 0; i < 3; ++i) {
            if (i > 0 && powers[i] == 0) continue;  // the A step runs even for 10^0
            mpfr_ui_pow_ui(factor.x, 10, powers[i], MPFR_RNDN);
            int t = n > 0 ? mpfr_mul(v.x, v.x, factor.x, MPFR_RNDN) : mpfr_div(v.x, v.x, factor.x, MPFR_RNDN);
            mpfr_subnormalize(v.x, t, MPFR_RNDN);
        }
    }
    SequenceResult r;
    r.overflowed = mpfr_overflow_p() != 0;
    if (negative) mpfr_neg(v.x, v.x, MPFR_RNDN);
    if (!r.overflowed) r.value = ToExtended(v.x);
    return r;
}

}  // namespace simps::test
