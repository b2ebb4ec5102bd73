#pragma once
// What the exact module promises on any problem, checked against references
// that share none of its code, for the tests and the fuzzing target:
//  - the verdict, the roots listed and their multiplicities agree with an
//    exact count, in GMP's rationals, of the real roots in [a, b] of G once
//    the factors it shares with F are cancelled (RationalRoots.h);
//  - where it claims k digits of the value and no root of G lies within
//    1e-6 (b - a) of [a, b], the value agrees to k - 2 digits with adaptive
//    Gauss-Legendre quadrature in MPFR at 300 bits (to what the quadrature
//    resolves where the integrand's terms cancel).
// Each gives "" where the promise holds, else what broke.

#include <gmpxx.h>
#include <mpfr.h>

#include <cmath>
#include <string>

#include "exact/ExactSupport.h"
#include "exact/Quadrature.h"
#include "exact/RationalRoots.h"
#include "exact/Solve.h"

namespace simps::test {

inline std::string VerdictFault(const exact::Problem& problem, const exact::Integral& integral) {
    using exact::Verdict;
    for (const exact::Binary80* v : {&problem.a, &problem.b, &problem.c, &problem.d, &problem.e, &problem.f,
                                     &problem.p, &problem.q, &problem.r, &problem.t}) {
        if (v->biasedExponent == 0x7FFF)
            return integral.verdict == Verdict::Undefined ? "" : "a value that is not finite must leave it undefined";
    }
    const RationalPolynomial F = Cubic(problem.c, problem.d, problem.e, problem.f);
    const RationalPolynomial G = Cubic(problem.p, problem.q, problem.r, problem.t);
    const mpq_class a = ValueOf(problem.a), b = ValueOf(problem.b);
    const mpq_class lo = a < b ? a : b, hi = a < b ? b : a;
    const ExpectedRoots expected = Expect(F, G, lo, hi);
    if (expected.undefined) return integral.verdict == Verdict::Undefined ? "" : "G = 0 must leave it undefined";
    const bool diverges = a != b && expected.inside > 0;
    if (integral.verdict != (diverges ? Verdict::Diverges : Verdict::Value))
        return "verdict " + std::to_string(static_cast<int>(integral.verdict)) + " with " +
               std::to_string(expected.inside) + " roots in [a, b]";
    int real = 0, pairs = 0, degree = 0;
    for (const exact::Root& root : integral.roots) {
        if (root.multiplicity < 1) return "a multiplicity below 1";
        if (root.IsReal()) {
            ++real;
            degree += root.multiplicity;
        } else {
            if (root.imaginary.negative) return "a pair listed by its negative imaginary part";
            ++pairs;
            degree += 2 * root.multiplicity;
        }
    }
    if (real != expected.distinctReal)
        return std::to_string(real) + " real roots listed, " + std::to_string(expected.distinctReal) + " exist";
    if (pairs != expected.distinctComplexPairs) return "complex pairs";
    if (degree != expected.degree) return "the multiplicities do not add up to the reduced G's degree";
    if (!diverges) return integral.poles.empty() ? "" : "poles without divergence";
    if (static_cast<int>(integral.poles.size()) != expected.inside) return "poles";
    for (std::size_t index : integral.poles)
        if (index >= integral.roots.size() || !integral.roots[index].IsReal()) return "a pole that is no real root";
    return "";
}

// The distance of the nearest root from [lo, hi] in the complex plane is at
// least `fraction` of the interval's width.
inline bool RootsFarFrom(const exact::Integral& integral, const mpfr_t lo, const mpfr_t hi, double fraction) {
    MpfrNumber margin(64), re(64), im(64), dx(64);
    mpfr_sub(margin.x, hi, lo, MPFR_RNDN);
    mpfr_mul_d(margin.x, margin.x, fraction, MPFR_RNDU);
    for (const exact::Root& root : integral.roots) {
        SetDecimal(re.x, root.real);
        SetDecimal(im.x, root.imaginary);
        mpfr_set_zero(dx.x, 1);
        if (mpfr_less_p(re.x, lo)) mpfr_sub(dx.x, lo, re.x, MPFR_RNDN);
        if (mpfr_greater_p(re.x, hi)) mpfr_sub(dx.x, re.x, hi, MPFR_RNDN);
        mpfr_hypot(dx.x, dx.x, im.x, MPFR_RNDN);
        if (mpfr_less_p(dx.x, margin.x)) return false;
    }
    return true;
}

// The value against quadrature (at most `segments` of it), where no root is
// near [a, b]; "" also where the quadrature does not converge.
inline std::string ValueFault(const exact::Problem& problem, const exact::Integral& integral, long segments = 400) {
    if (integral.verdict != exact::Verdict::Value || (integral.digits < 3 && !integral.exact)) return "";
    MpfrNumber a, b, lo, hi;
    SetBinary(a.x, problem.a);
    SetBinary(b.x, problem.b);
    if (mpfr_equal_p(a.x, b.x)) return integral.value.IsZero() ? "" : "the integral over a point is not 0";
    mpfr_min(lo.x, a.x, b.x, MPFR_RNDN);
    mpfr_max(hi.x, a.x, b.x, MPFR_RNDN);
    if (!RootsFarFrom(integral, lo.x, hi.x, 1e-6)) return "";
    constexpr double kTolerance = 1e-45;
    GaussLegendre rule(problem, segments);
    MpfrNumber reference, magnitude, value, difference, allowed, term;
    if (!rule.Integrate(problem.a, problem.b, reference.x, kTolerance, magnitude.x)) return "";
    SetDecimal(value.x, integral.value);
    mpfr_sub(difference.x, value.x, reference.x, MPFR_RNDN);
    mpfr_abs(difference.x, difference.x, MPFR_RNDN);
    // k - 2 digits of the reference, and ten times the quadrature's own error.
    const int digits = integral.exact ? 45 : integral.digits - 2;
    mpfr_abs(allowed.x, reference.x, MPFR_RNDN);
    mpfr_mul_d(allowed.x, allowed.x, std::pow(10.0, -digits), MPFR_RNDN);
    mpfr_mul_d(term.x, magnitude.x, 10 * kTolerance, MPFR_RNDN);
    mpfr_add(allowed.x, allowed.x, term.x, MPFR_RNDN);
    if (mpfr_lessequal_p(difference.x, allowed.x)) return "";
    char text[200];
    mpfr_snprintf(text, sizeof text, "quadrature %.30Re, |F/G| %.3Re", reference.x, magnitude.x);
    return "value " + Show(integral.value) + " claimed to " + std::to_string(integral.digits) + " digits" +
           (integral.exact ? " (exact)" : "") + "; " + text;
}

}  // namespace simps::test
