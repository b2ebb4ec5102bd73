// The bounds of ValueBounds.h, in base-2 logarithms held in doubles: the
// inputs' exponents reach far beyond a double's range, their logarithms do
// not, and a bound needs only a few right bits.

#include "exact/ValueBounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "exact/Decimal.h"

namespace simps::exact {

namespace {

namespace mp = boost::multiprecision;

constexpr double kNothing = -std::numeric_limits<double>::infinity();  // log2 of 0

// log2 |x|, x != 0.
double Log2(const Dyadic& x) {
    const Integer magnitude = mp::abs(x.Mantissa());
    const long shift = std::max(0L, static_cast<long>(mp::msb(magnitude)) - 60);
    return std::log2(static_cast<double>(Integer(magnitude >> shift))) + static_cast<double>(shift + x.Exponent());
}

// log2 |x|, x != 0.
double Log2(const Decimal& x) {
    double leading = 0, scale = 1;
    for (std::size_t i = 0; i < x.digits.size() && i < 17; ++i) {
        leading = leading * 10 + (x.digits[i] - '0');
        scale *= 10;
    }
    return std::log2(leading / scale) + x.exponent * 3.32192809488736234787;
}

// log2(2^x + 2^y)
double Plus(double x, double y) {
    if (x == kNothing) return y;
    if (y == kNothing) return x;
    const double high = std::max(x, y), low = std::min(x, y);
    return high + std::log2(1 + std::exp2(low - high));
}

// log2 of the sum of |p_k| r^k: a bound on |p(u)| for |u| <= r.
double Size(const DyadicPolynomial& p, double log2r, int from = 0) {
    double size = kNothing;
    for (int k = from; k <= 3; ++k)
        if (!p[k].IsZero()) size = Plus(size, Log2(p[k]) + k * log2r);
    return size;
}

// log2 of a lower bound on the distance from `limit` of every root of G
// (Fujiwara's bound on the roots of G(limit + z) reversed); G(limit) != 0.
double NearestRoot(const DyadicPolynomial& G, const Dyadic& limit) {
    const DyadicPolynomial c = G.Shifted(limit);
    double nearest = std::numeric_limits<double>::infinity();
    for (int k = 1; k <= 3; ++k)
        if (!c[k].IsZero()) nearest = std::min(nearest, (Log2(c[0]) - Log2(c[k])) / k);
    return nearest - 1;
}

}  // namespace

bool WithinBounds(const DyadicPolynomial& F, const DyadicPolynomial& G, const Dyadic& lo, const Dyadic& hi,
                  const std::vector<Root>& roots, const Decimal& value) {
    const Dyadic middle = Scale(lo + hi, -1);
    const double log2h = Log2(Scale(hi - lo, -1)), log2width = log2h + 1;
    const DyadicPolynomial f = F.Shifted(middle);
    const double logValue = value.IsZero() ? kNothing : Log2(value);

    // Where |F(middle)| is more than twice the rest of F's Taylor sum, F
    // keeps its sign on [lo, hi] and |F| >= |F(middle)| / 2, and so F / G
    // keeps a sign (G has none of its roots there), and |I| >= width
    // |F(middle)| / (2 max |G|).
    if (!f[0].IsZero() && Log2(f[0]) > Size(f, log2h, 1) + 1) {
        const int sign = f[0].Sign() * G(middle).Sign();
        if (value.IsZero() || (value.negative ? -1 : 1) != sign) return false;
        if (logValue < Log2(f[0]) - 1 + log2width - Size(G.Shifted(middle), log2h) - 4) return false;
    }

    // |I| <= max |F| / |g| times the integral of the product of |x - root|^-m
    // over the roots, each at least its distance d from [lo, hi]: the
    // width times the product of d^-m, or for the nearest root (distance d,
    // multiplicity m) the integral of max(d, t)^-m over t from 0 to the width,
    // twice, times the others' d^-m.
    struct Distance {
        double log2d;
        int multiplicity;
    };
    std::vector<Distance> distances;
    int degree = 0;
    for (const Root& root : roots) {
        const Dyadic re = root.real.IsZero() ? Dyadic(0) : NearestDyadic(root.real);
        const Dyadic im = root.IsReal() ? Dyadic(0) : Abs(NearestDyadic(root.imaginary));
        const Dyadic dx = re < lo ? lo - re : hi < re ? re - hi : Dyadic(0);
        double log2d = Plus(dx.IsZero() ? kNothing : 2 * Log2(dx), im.IsZero() ? kNothing : 2 * Log2(im)) / 2;
        // The root's digits leave it uncertain by 2^-60 of its size.
        const double uncertainty = Plus(re.IsZero() ? kNothing : Log2(re), im.IsZero() ? kNothing : Log2(im)) - 60;
        if (log2d > uncertainty + 1) {
            log2d -= 1;
        } else if (!dx.IsZero()) {
            log2d = NearestRoot(G, re < lo ? lo : hi);
        } else {
            return true;  // all but on [lo, hi]: nothing to tell by
        }
        const int copies = root.IsReal() ? 1 : 2;
        for (int i = 0; i < copies; ++i) distances.push_back({log2d, root.multiplicity});
        degree += copies * root.multiplicity;
    }
    if (degree != G.Degree()) return true;
    double all = 0;
    for (const Distance& d : distances) all += d.multiplicity * d.log2d;
    double integral = log2width - all;
    for (const Distance& d : distances) {
        const int m = d.multiplicity;
        double nearest;  // log2 of the bound on the integral of |x - root|^-m
        if (log2width <= d.log2d) {
            nearest = 1 + log2width - m * d.log2d;
        } else if (m == 1) {
            nearest = 1 + std::log2(1 + (log2width - d.log2d) * 0.69314718055994530942);
        } else {
            nearest = 1 + std::log2(static_cast<double>(m) / (m - 1)) + (1 - m) * d.log2d;
        }
        integral = std::min(integral, nearest - (all - m * d.log2d));
    }
    return !(logValue > Size(f, log2h) - Log2(G[G.Degree()]) + integral + 4);
}

}  // namespace simps::exact
