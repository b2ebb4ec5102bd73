#pragma once
// Shared helpers of the exact module's tests: inputs as the calculator reads
// them, and comparisons of the module's decimal answers with MPFR values.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <string>
#include <string_view>

#include "exact/Solve.h"
#include "exact/Quadrature.h"
#include "numeric/Extended.h"
#include "numeric/TextToNumber.h"

namespace simps::test {

inline exact::Binary80 Fields(Extended v) { return {v.sign(), v.biasedExponent(), v.significand()}; }

// A text as the calculator reads it ("." is the separator).
inline exact::Binary80 Read(std::string_view text) { return Fields(TextToNumber(std::string(text))); }

// F = c x^3 + d x^2 + e x + f, G = p x^3 + q x^2 + r x + t over [a, b], as typed.
struct Texts {
    const char *c, *d, *e, *f, *p, *q, *r, *t, *a, *b;
};

inline exact::Problem Make(const Texts& s) {
    return {Read(s.a), Read(s.b), Read(s.c), Read(s.d), Read(s.e), Read(s.f),
            Read(s.p), Read(s.q), Read(s.r), Read(s.t)};
}

inline std::string Show(const exact::Decimal& d) {
    if (d.IsZero()) return "0";
    return std::string(d.negative ? "-" : "") + "0." + d.digits + "e" + std::to_string(d.exponent);
}

// The decimal's value in MPFR (digits written as an integer and an exponent).
inline void SetDecimal(mpfr_t out, const exact::Decimal& d) {
    if (d.IsZero()) {
        mpfr_set_zero(out, 1);
        return;
    }
    const long power = static_cast<long>(d.exponent) - static_cast<long>(d.digits.size());
    const std::string text = (d.negative ? "-" : "") + d.digits + "e" + std::to_string(power);
    mpfr_strtofr(out, text.c_str(), nullptr, 10, MPFR_RNDN);
}

// How many significant digits the decimal agrees with `reference` to:
// -log10 of the relative difference (1000 for equality).
inline double AgreedDigits(const exact::Decimal& value, const mpfr_t reference) {
    MpfrNumber v(400), difference(400);
    SetDecimal(v.x, value);
    mpfr_sub(difference.x, v.x, reference, MPFR_RNDN);
    if (mpfr_zero_p(difference.x)) return 1000;
    if (mpfr_zero_p(reference)) return -1000;
    mpfr_div(difference.x, difference.x, reference, MPFR_RNDN);
    mpfr_abs(difference.x, difference.x, MPFR_RNDN);
    mpfr_log10(difference.x, difference.x, MPFR_RNDN);
    return -mpfr_get_d(difference.x, MPFR_RNDN);
}

}  // namespace simps::test
