#pragma once
// The roots of G in floating point, for the closed form's logarithms and for
// the poles a face shows: a cubic through its depressed form X^3 + P X + Q,
// whose coefficients and discriminant are exact, a quadratic by the formula
// taken from the end that does not cancel.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

#include "exact/IntegralTerms.h"
#include "exact/Multiprecision.h"

namespace simps::exact {

// The depressed cubic X^3 + P X + Q (exact, and as the polynomial G) with its
// discriminant -4 P^3 - 27 Q^2, and estimates of its real roots in doubles:
// X = approx[i] * 2^scale, i < realCount.
struct DepressedCubic {
    Dyadic P, Q, discriminant;
    DyadicPolynomial G;
    std::array<double, 3> approx{};
    int realCount = 0;
    long scale = 0;
};

// The depressed form X^3 + P X + Q of g3 x^3 + g2 x^2 + g1 x + g0 with
// X = 3 g3 x + g2, in which 27 g3^2 G = X^3 + P X + Q, and its discriminant
// 729 g3^2 disc(G), which costs less than -4 P^3 - 27 Q^2 when P and Q are long.
void Depress(const DyadicPolynomial& G, Dyadic& P, Dyadic& Q, Dyadic& discriminant);

// The depressed cubic with the estimates of its real roots that Newton's
// method starts from (see CubicRoots.cpp for how they are found).
DepressedCubic EstimateRoots(const Dyadic& P, const Dyadic& Q, const Dyadic& discriminant);

// The depressed cubic of G with its estimates; none unless G is a cubic.
std::optional<DepressedCubic> DepressedCubicOf(const DyadicPolynomial& G);

// X^3 + P X + Q = (X - x1)(X^2 + B X + C), (X^2 + B X + C) = (X - alpha)^2 +
// sigma: x1 the real root farthest from the other two, which the quadratic
// factor holds (a complex pair where sigma > 0).
template <class T>
struct CubicFactors {
    T x1, alpha, sigma, B, C;
    T slope;  // G'(x1) = (x1 - x2)(x1 - x3)
};

// The factors of the depressed cubic at precision T. The farthest root comes
// from Newton's method on X^3 + P X + Q from its estimate, where it is simple
// and well separated; everything about the other two is taken from x1 and
// the exact coefficients so that it keeps its relative accuracy however close
// they are to each other: C = x2 x3 = -Q / x1 from the product of the roots,
// B by deflation from whichever end is stable for where x1 lies among the
// roots, and sigma = -(x2 - x3)^2 / 4 from the exact discriminant, which is
// ((x1 - x2)(x1 - x3)(x2 - x3))^2 = G'(x1)^2 (x2 - x3)^2.
template <class T>
CubicFactors<T> Factor(const DepressedCubic& d) {
    const T P = ToFloat<T>(d.P), Q = ToFloat<T>(d.Q);
    std::size_t isolated = 0;
    if (d.realCount == 3) {
        double best = -1;
        for (std::size_t i = 0; i < 3; ++i) {
            double nearest = std::numeric_limits<double>::infinity();
            for (std::size_t j = 0; j < 3; ++j)
                if (j != i) nearest = std::min(nearest, std::abs(d.approx[i] - d.approx[j]));
            if (nearest > best) best = nearest, isolated = i;
        }
    }
    CubicFactors<T> s;
    s.x1 = Newton<T>({Q, P, T(0), T(1)}, ldexp(T(d.approx[isolated]), static_cast<int>(d.scale)));
    s.slope = 3 * s.x1 * s.x1 + P;
    s.C = -Q / s.x1;
    s.B = abs(s.x1 * s.x1 * s.x1) <= abs(Q) ? s.x1 : (s.C - P) / s.x1;
    s.alpha = -s.B / 2;
    s.sigma = -ToFloat<T>(d.discriminant) / (4 * s.slope * s.slope);
    return s;
}

// The roots of the pair (X - alpha)^2 + sigma, sigma < 0, whose product is C,
// smaller first, each to its own relative accuracy: the larger in magnitude
// without cancellation, the other as C over it.
template <class T>
std::array<T, 2> RealPair(const T& alpha, const T& sigma, const T& C) {
    const T s = sqrt(-sigma);
    if (alpha == 0) return {-s, s};
    const T big = alpha > 0 ? alpha + s : alpha - s;
    const T small = C / big;
    return big > small ? std::array<T, 2>{small, big} : std::array<T, 2>{big, small};
}

// Two roots of G taken together as x^2 + b x + c, their half distance
// apart, and for a cubic its third root `isolated` (0 for a quadratic): known
// where the two roots themselves may not be, as when they are too close for
// the precision to tell apart.
template <class T>
struct QuadraticFactor {
    T b, c, halfDistance, isolated;
};

// The roots of G (degree 2 or 3, square-free) in x: the real ones in
// increasing order, then one of a complex pair; with `pair`, also the pair as
// a QuadraticFactor.
//
// A quadratic's roots come from the formula with the sign that adds
// magnitudes, the other root from their product g0 / g2. A cubic goes
// through X = 3 g3 x + g2 and Factor; its isolated root, where it is much
// smaller than the shift g2 and lost digits to it, is polished by Newton's
// method on G itself, and the pair is taken from G / (g3 (x - x1)) in x
// rather than from the factor in X, which the shift can merge when the
// roots' sizes are far apart.
template <class T>
Evaluation<T> RootsOf(const DyadicPolynomial& G, const std::optional<DepressedCubic>& cubic,
                      QuadraticFactor<T>* pair = nullptr) {
    Evaluation<T> e;
    const int n = G.Degree();
    const T lead = ToFloat<T>(G[n]), next = ToFloat<T>(G[n - 1]);
    const T stretch = n * lead;  // X = stretch x + next
    if (n == 2) {
        const T D = ToFloat<T>(Discriminant(G));
        if (pair) *pair = {next / lead, ToFloat<T>(G[0]) / lead, sqrt(abs(D)) / abs(stretch), T(0)};
        if (D < 0) {
            e.roots.push_back({-next / stretch, sqrt(-D) / abs(stretch)});
            return e;
        }
        // x = (-g1 -+ sqrt(D)) / (2 g2); the smaller from the product g0 / g2.
        const T big = (next > 0 ? -next - sqrt(D) : -next + sqrt(D)) / stretch;
        const T small = next == 0 ? -big : ToFloat<T>(G[0]) / (lead * big);
        e.roots = {{std::min(big, small), T(0)}, {std::max(big, small), T(0)}};
        return e;
    }
    const CubicFactors<T> s = Factor<T>(*cubic);
    const std::array<T, 4> g = Coefficients<T>(G);
    T x1 = (s.x1 - next) / stretch;
    if (abs(s.x1 - next) * 4 < abs(next)) x1 = Newton<T>(g, x1);
    // G / (g3 (x - x1)) = x^2 + beta x + gamma: gamma from the product of the
    // roots, beta from whichever end of the deflation has the smaller error,
    // the half distance of the pair from the exact discriminant.
    const T c2 = g[2] / g[3], c1 = g[1] / g[3];
    T beta = c2 + x1, gamma = c1 + beta * x1;
    if (x1 != 0) {
        gamma = -g[0] / (g[3] * x1);
        if ((abs(gamma) + abs(c1)) / abs(x1) < abs(c2) + abs(x1)) beta = (gamma - c1) / x1;
    }
    const T half = sqrt(abs(s.sigma)) / abs(stretch);
    if (pair) *pair = {beta, gamma, half, x1};
    std::vector<std::array<T, 2>> out = {{x1, T(0)}};
    if (s.sigma > 0) {
        e.roots.push_back({-beta / 2, half});
    } else {
        const T big = beta > 0 ? -beta / 2 - half : -beta / 2 + half;
        const T small = big == 0 ? T(0) : gamma / big;
        for (const T& x : {big, small}) out.push_back({Newton<T>(g, x), T(0)});
    }
    std::sort(out.begin(), out.end(), [](const auto& p, const auto& q) { return p[0] < q[0]; });
    for (const auto& c : e.roots) out.push_back(c);
    e.roots = out;
    return e;
}

}  // namespace simps::exact
