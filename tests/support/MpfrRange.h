#pragma once
// MPFR with the extended format's exponent range, for exact references.

#include <mpfr.h>

namespace simps::test {

// Sets MPFR's exponent range to the extended format's for the lifetime of the
// object. MPFR writes x = m * 2^e with 1/2 <= m < 1: the smallest subnormal
// 2^-16445 has e = -16444; the largest finite value lies just below 2^16384.
// Results need mpfr_check_range and mpfr_subnormalize to get gradual underflow.
class ExtendedRange {
public:
    ExtendedRange() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
        mpfr_set_emin(-16444);
        mpfr_set_emax(16384);
    }
    ~ExtendedRange() {
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }
    ExtendedRange(const ExtendedRange&) = delete;
    ExtendedRange& operator=(const ExtendedRange&) = delete;

private:
    mpfr_exp_t emin_, emax_;
};

}  // namespace simps::test
