#pragma once
// Exact conversions between extended values and MPFR numbers, from the bits
// (no `long double` involved, so they work on every backend).

#include <mpfr.h>

#include <cstdint>

#include "numeric/Extended.h"

namespace simps::test {

// Sets `out` (precision at least 64) to the finite value `v` exactly: normal,
// subnormal, zero of either sign, and the value an unnormal's bits denote.
inline void SetMpfr(mpfr_t out, Extended v) {
    const int e = v.biasedExponent() == 0 ? 1 : v.biasedExponent();
    mpfr_set_uj_2exp(out, v.significand(), e - 16383 - 63, MPFR_RNDN);
    if (v.sign()) mpfr_neg(out, out, MPFR_RNDN);
}

// The bits of a 64-bit MPFR value inside the extended range (after
// mpfr_subnormalize for a subnormal), or of an infinity.
inline Extended FromMpfr(const mpfr_t v) {
    const bool negative = mpfr_signbit(v) != 0;
    if (mpfr_zero_p(v)) return Extended::FromBits(negative, 0, 0);
    if (mpfr_inf_p(v)) return Extended::FromBits(negative, 0x7FFF, 0x8000000000000000);
    mpz_t z;
    mpz_init(z);
    const mpfr_exp_t e = mpfr_get_z_2exp(z, v);  // v = z * 2^e, 2^63 <= |z| < 2^64
    mpz_abs(z, z);
    std::uint64_t sig = 0;
    mpz_export(&sig, nullptr, -1, sizeof sig, 0, 0, z);
    mpz_clear(z);
    long biased = static_cast<long>(e) + 63 + 16383;
    if (biased <= 0) {  // subnormal: the dropped bits are zero after mpfr_subnormalize
        sig >>= (1 - biased);
        biased = 0;
    }
    return Extended::FromBits(negative, static_cast<std::uint16_t>(biased), sig);
}

}  // namespace simps::test
