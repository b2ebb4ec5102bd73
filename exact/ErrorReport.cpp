// The true error of a result and the facts that explain it, in exact
// arithmetic on the calculation's binary values and the integral's digits.

#include "exact/ErrorReport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "exact/Decimal.h"

namespace simps::exact {

namespace {

namespace mp = boost::multiprecision;

constexpr int kStatedDigits = 15;  // significant digits of an error or a shift

// n * 2^two * 10^ten, never reduced. Every value here is a binary fraction
// or a decimal, and sums of them only align the two powers, so no greatest
// common divisor is ever taken: rationals spend almost all their time there
// on values near the ends of the exponent range.
struct Scaled {
    Integer n;
    long two = 0, ten = 0;

    int Sign() const { return n.sign(); }
    // log2 |x| less at most 1 (x != 0).
    double Log2() const { return static_cast<double>(mp::msb(mp::abs(n))) + two + ten * 3.32192809488736234787; }
};

Scaled FromBinary(const Binary80& x) {
    if (x.significand == 0) return {};
    const int biased = x.biasedExponent == 0 ? 1 : x.biasedExponent;
    Integer n(x.significand);
    return {x.sign ? Integer(-n) : n, biased - 16383 - 63, 0};
}

Scaled FromDecimal(const Decimal& x) {
    if (x.IsZero()) return {};
    const Integer n(x.digits);
    return {x.negative ? Integer(-n) : n, 0, static_cast<long>(x.exponent) - static_cast<long>(x.digits.size())};
}

Scaled PowerOfTwo(long k) { return {Integer(1), k, 0}; }
Scaled TenTo(long k) { return {Integer(1), 0, k}; }

Scaled operator-(const Scaled& x) { return {Integer(-x.n), x.two, x.ten}; }

// The two with their powers made equal, the lower ones kept.
void Align(Scaled& x, Scaled& y) {
    const long two = std::min(x.two, y.two), ten = std::min(x.ten, y.ten);
    for (Scaled* v : {&x, &y}) {
        v->n <<= v->two - two;
        if (v->ten > ten) v->n *= PowerOfTen(v->ten - ten);
        v->two = two;
        v->ten = ten;
    }
}

Scaled operator+(Scaled x, Scaled y) {
    if (x.Sign() == 0) return y;
    if (y.Sign() == 0) return x;
    Align(x, y);
    x.n += y.n;
    return x;
}

Scaled operator-(const Scaled& x, const Scaled& y) { return x + -y; }

Scaled operator*(const Scaled& x, const Scaled& y) { return {x.n * y.n, x.two + y.two, x.ten + y.ten}; }

Scaled Abs(const Scaled& x) { return x.Sign() < 0 ? -x : x; }

// The sign of x - y; magnitudes far apart are told by their exponents alone.
int Order(const Scaled& x, const Scaled& y) {
    if (x.Sign() != y.Sign()) return x.Sign() < y.Sign() ? -1 : 1;
    if (x.Sign() == 0) return 0;
    const double gap = x.Log2() - y.Log2();
    if (gap > 4) return x.Sign();
    if (gap < -4) return -x.Sign();
    return (x - y).Sign();
}

bool operator<(const Scaled& x, const Scaled& y) { return Order(x, y) < 0; }
bool operator>(const Scaled& x, const Scaled& y) { return Order(x, y) > 0; }
bool operator<=(const Scaled& x, const Scaled& y) { return Order(x, y) <= 0; }

// x / y as a quotient of two integers.
std::pair<Integer, Integer> Parts(const Scaled& x, const Scaled& y) {
    Integer num = x.n, den = y.n;
    const long two = x.two - y.two, ten = x.ten - y.ten;
    if (two >= 0) {
        num <<= two;
    } else {
        den <<= -two;
    }
    if (ten >= 0) {
        num *= PowerOfTen(ten);
    } else {
        den *= PowerOfTen(-ten);
    }
    return {num, den};
}

Decimal Digits(const Scaled& x, int digits, const Scaled& divisor = {Integer(1)}) {
    auto [num, den] = Parts(x, divisor);
    return exact::ToDecimal(Ratio{Dyadic(std::move(num), 0), Dyadic(std::move(den), 0)}, digits);
}

// The double nearest to x / y (y != 0): the quotient rounded to 53 bits,
// ties to even, then scaled by ldexp (infinite beyond the double range).
double QuotientToDouble(const Scaled& x, const Scaled& y) {
    auto [num, den] = Parts(x, y);
    if (num == 0) return 0;
    const bool negative = (num < 0) != (den < 0);
    num = mp::abs(num);
    den = mp::abs(den);
    constexpr long kBits = std::numeric_limits<double>::digits;
    const long shift = kBits + static_cast<long>(mp::msb(den)) - static_cast<long>(mp::msb(num));
    if (shift > 0) {
        num <<= shift;
    } else if (shift < 0) {
        den <<= -shift;
    }
    Integer q, r;
    mp::divide_qr(num, den, q, r);
    if (static_cast<long>(mp::msb(q)) == kBits - 1) {
        r <<= 1;
        const int c = r.compare(den);
        if (c > 0 || (c == 0 && mp::bit_test(q, 0))) ++q;
    } else if (mp::bit_test(q, 0) && (r != 0 || mp::bit_test(q, 1))) {
        ++q;
    }
    const double m = std::ldexp(q.convert_to<double>(), static_cast<int>(std::clamp(-shift, -100000L, 100000L)));
    return negative ? -m : m;
}

// The spacing of extended values at the value x (0 for zero).
Scaled Spacing(const Binary80& x) { return x.significand == 0 ? Scaled{} : PowerOfTwo(FromBinary(x).two); }

// The distance of the root from [lo, hi] in the complex plane, to a few digits.
Decimal Distance(const Root& root, const Scaled& lo, const Scaled& hi) {
    const Scaled re = FromDecimal(root.real);
    Scaled dx;
    if (re < lo) dx = lo - re;
    if (re > hi) dx = re - hi;
    const Scaled dy = Abs(FromDecimal(root.imaginary));
    if (dx.Sign() == 0 || dy.Sign() == 0) return Digits(dx + dy, kStatedDigits);
    // sqrt(dx^2 + dy^2) = big * sqrt(1 + (small / big)^2)
    const Scaled big = dx > dy ? dx : dy, small = dx > dy ? dy : dx;
    const double ratio = QuotientToDouble(small, big);
    const Decimal d = Digits(big, kStatedDigits + 2);
    const Decimal factor = exact::ToDecimal(Rational(std::sqrt(1 + ratio * ratio)), 17);
    return Digits(FromDecimal(d) * FromDecimal(factor), 6);
}

}  // namespace

ErrorReport ErrorOfResult(const Problem& problem, const Integral& integral, const Calculation& calculation) {
    ErrorReport report;
    const Scaled exact = FromDecimal(integral.value);
    const Scaled shown = FromDecimal(calculation.shown);
    const Scaled result = FromBinary(calculation.result);
    const Scaled simpson = FromBinary(calculation.simpson);
    const Scaled eps = FromBinary(calculation.eps);

    // What the integral's digits leave open: half a unit of the last one that is right.
    Scaled uncertainty;
    if (!integral.exact)
        uncertainty = {Integer(1), -1, static_cast<long>(integral.value.exponent) - integral.digits};

    // An error stated with the digits that the uncertainty leaves right.
    auto stated = [&](const Scaled& x, int* digits) {
        if (uncertainty.Sign() == 0) {
            if (digits) *digits = kStatedDigits;
            return Digits(x, kStatedDigits);
        }
        if (Abs(x) <= uncertainty) {
            if (digits) *digits = 0;
            return Decimal{};
        }
        int n = kStatedDigits;
        const double ratio = QuotientToDouble(Abs(x), uncertainty);
        if (std::isfinite(ratio)) n = std::min(n, static_cast<int>(std::floor(std::log10(ratio))));
        if (n < 1) n = 1;
        if (digits) *digits = n;
        return Digits(x, n);
    };

    const Scaled error = shown - exact;
    const Scaled simpsonError = simpson - exact;
    const Scaled roundingShift = result - simpson;
    const Scaled displayShift = shown - result;
    report.error = stated(error, &report.errorDigits);
    report.exceedsEps = Abs(error) > eps + uncertainty;
    report.simpsonError = stated(simpsonError, nullptr);
    report.roundingShift = Digits(roundingShift, kStatedDigits);
    report.displayShift = Digits(displayShift, kStatedDigits);

    const Scaled half = PowerOfTwo(-1) * eps;
    report.simpsonLarge = Abs(simpsonError) > half + uncertainty;
    report.roundingLarge = Abs(roundingShift) > half;
    report.displayLarge = Abs(displayShift) > half;
    report.agreedEarly = Abs(simpsonError) > eps + uncertainty;

    // The rounding adds 10^19 to S / eps: above 2^64 the extended numbers
    // there are 2, 4, ... apart, and the result steps by as many eps. The
    // integer part of S / eps + 10^19 tells both.
    const auto [num, den] = Parts(simpson + TenTo(19) * eps, eps);
    const Integer whole = num / den;
    if (whole >= (Integer(1) << 64)) {
        const long msb = static_cast<long>(mp::msb(whole));
        report.coarseRounding = true;
        report.roundingGrid = Digits(PowerOfTwo(msb - 63), kStatedDigits);
    }
    const Scaled spacing = Spacing(calculation.result);
    if (spacing > eps) {
        report.coarseResult = true;
        report.resultSpacing = Digits(spacing, kStatedDigits);
    }
    if (!calculation.shown.IsZero()) {
        const Scaled unit = TenTo(static_cast<long>(calculation.shown.exponent) - calculation.shownDigits);
        if (unit > eps) {
            report.coarseDisplay = true;
            report.displayUnit = Digits(unit, 1);
        }
    }

    // The pole nearest to [a, b], when the last step does not resolve it.
    const Scaled a = FromBinary(problem.a), b = FromBinary(problem.b);
    const Scaled lo = a < b ? a : b, hi = a < b ? b : a;
    if (calculation.lastCount > 0 && Order(lo, hi) != 0) {
        // The step (hi - lo) / n, compared as n times a distance with hi - lo.
        const Scaled width = hi - lo, count{Integer(calculation.lastCount)};
        Scaled nearest;
        for (std::size_t i = 0; i < integral.roots.size(); ++i) {
            const Decimal distance = Distance(integral.roots[i], lo, hi);
            const Scaled value = FromDecimal(distance);
            if (value * count < width && (!report.nearPole || value < nearest)) {
                nearest = value;
                report.nearPole = true;
                report.nearPoleRoot = i;
                report.nearPoleDistance = distance;
            }
        }
        report.lastStep = Digits(width, kStatedDigits, count);
    }
    return report;
}

}  // namespace simps::exact
