// The true error of a result and the facts that explain it, in exact
// arithmetic on the calculation's binary values and the integral's digits.

#include "exact/ErrorReport.h"

#include <cmath>
#include <limits>

#include "exact/Decimal.h"

namespace simps::exact {

namespace {

namespace mp = boost::multiprecision;

constexpr int kStatedDigits = 15;  // significant digits of an error or a shift

Rational PowerOfTwo(long n) {
    return n >= 0 ? Rational(Integer(1) << n) : Rational(Integer(1), Integer(1) << -n);
}

Rational Abs(const Rational& x) { return x < 0 ? Rational(-x) : x; }

// The spacing of extended values at the value x (0 for zero).
Rational Spacing(const Binary80& x) {
    if (x.significand == 0) return Rational(0);
    const int biased = x.biasedExponent == 0 ? 1 : x.biasedExponent;
    return PowerOfTwo(biased - 16383 - 63);
}

// The distance of the root from [lo, hi] in the complex plane, to a few digits.
Decimal Distance(const Root& root, const Rational& lo, const Rational& hi) {
    const Rational re = ToRational(root.real);
    Rational dx = 0;
    if (re < lo) dx = lo - re;
    if (re > hi) dx = re - hi;
    const Rational dy = Abs(ToRational(root.imaginary));
    if (dx == 0 || dy == 0) return ToDecimal(dx + dy, kStatedDigits);
    // sqrt(dx^2 + dy^2) = big * sqrt(1 + (small / big)^2)
    const Rational big = dx > dy ? dx : dy, small = dx > dy ? dy : dx;
    const double ratio = static_cast<double>(small / big);
    Decimal d = ToDecimal(big, kStatedDigits + 2);
    const Decimal factor = ToDecimal(Rational(std::sqrt(1 + ratio * ratio)), 17);
    return ToDecimal(ToRational(d) * ToRational(factor), 6);
}

}  // namespace

ErrorReport ErrorOfResult(const Problem& problem, const Integral& integral, const Calculation& calculation) {
    ErrorReport report;
    const Rational exact = ToRational(integral.value);
    const Rational shown = ToRational(calculation.shown);
    const Rational result = ToRational(calculation.result);
    const Rational simpson = ToRational(calculation.simpson);
    const Rational eps = ToRational(calculation.eps);

    // What the integral's digits leave open: half a unit of the last one that is right.
    Rational uncertainty = 0;
    if (!integral.exact) {
        const long last = static_cast<long>(integral.value.exponent) - integral.digits;
        uncertainty = last >= 0 ? Rational(PowerOfTen(last)) : Rational(Integer(1), PowerOfTen(-last));
        uncertainty /= 2;
    }

    // An error stated with the digits that the uncertainty leaves right.
    auto stated = [&](const Rational& x, int* digits) {
        if (uncertainty == 0) {
            if (digits) *digits = kStatedDigits;
            return ToDecimal(x, kStatedDigits);
        }
        if (Abs(x) <= uncertainty) {
            if (digits) *digits = 0;
            return Decimal{};
        }
        int n = kStatedDigits;
        const double ratio = static_cast<double>(Abs(x) / uncertainty);
        if (std::isfinite(ratio)) n = std::min(n, static_cast<int>(std::floor(std::log10(ratio))));
        if (n < 1) n = 1;
        if (digits) *digits = n;
        return ToDecimal(x, n);
    };

    const Rational error = shown - exact;
    report.error = stated(error, &report.errorDigits);
    report.exceedsEps = Abs(error) > eps + uncertainty;
    report.simpsonError = stated(simpson - exact, nullptr);
    report.roundingShift = ToDecimal(result - simpson, kStatedDigits);
    report.displayShift = ToDecimal(shown - result, kStatedDigits);

    const Rational half = eps / 2;
    report.simpsonLarge = Abs(simpson - exact) > half + uncertainty;
    report.roundingLarge = Abs(result - simpson) > half;
    report.displayLarge = Abs(shown - result) > half;
    report.agreedEarly = Abs(simpson - exact) > eps + uncertainty;

    // The rounding adds 10^19 to S / eps: above 2^64 the extended numbers
    // there are 2, 4, ... apart, and the result steps by as many eps.
    const Rational shifted = simpson / eps + Rational(PowerOfTen(19));
    if (shifted >= PowerOfTwo(64)) {
        const long msb = static_cast<long>(mp::msb(mp::numerator(shifted) / mp::denominator(shifted)));
        report.coarseRounding = true;
        report.roundingGrid = ToDecimal(PowerOfTwo(msb - 63), kStatedDigits);
    }
    const Rational spacing = Spacing(calculation.result);
    if (spacing > eps) {
        report.coarseResult = true;
        report.resultSpacing = ToDecimal(spacing, kStatedDigits);
    }
    if (!calculation.shown.IsZero()) {
        const long last = static_cast<long>(calculation.shown.exponent) - calculation.shownDigits;
        const Rational unit = last >= 0 ? Rational(PowerOfTen(last)) : Rational(Integer(1), PowerOfTen(-last));
        if (unit > eps) {
            report.coarseDisplay = true;
            report.displayUnit = ToDecimal(unit, 1);
        }
    }

    // The pole nearest to [a, b], when the last step does not resolve it.
    const Rational a = exact::ToRational(problem.a), b = exact::ToRational(problem.b);
    const Rational lo = a < b ? a : b, hi = a < b ? b : a;
    if (calculation.lastCount > 0 && lo != hi) {
        const Rational step = (hi - lo) / calculation.lastCount;
        Rational nearest = -1;
        for (std::size_t i = 0; i < integral.roots.size(); ++i) {
            const Decimal distance = Distance(integral.roots[i], lo, hi);
            const Rational value = ToRational(distance);
            if (value < step && (nearest < 0 || value < nearest)) {
                nearest = value;
                report.nearPole = true;
                report.nearPoleRoot = i;
                report.nearPoleDistance = distance;
            }
        }
        report.lastStep = ToDecimal(step, kStatedDigits);
    }
    return report;
}

}  // namespace simps::exact
