#include "plot/RealRoots.h"

#include <algorithm>
#include <cstddef>

#include "plot/Values.h"

namespace simps::plot {

namespace {

using Polynomial = std::vector<Extended>;  // highest degree first

// Far more halvings than Split needs to reach the resolution of Extended.
constexpr int kMaxHalvings = 400;

Extended Evaluate(const Polynomial& a, Extended x) {
    Extended v = a[0];
    for (std::size_t i = 1; i < a.size(); ++i) v = v * x + a[i];
    return v;
}

// A bound on the rounding error of Evaluate at x: the sum of |a_i x^i| times
// a few units of the last place per operation.
Extended ErrorBound(const Polynomial& a, Extended x) {
    const Extended ax = Abs(x);
    Extended v = Abs(a[0]);
    for (std::size_t i = 1; i < a.size(); ++i) v = v * ax + Abs(a[i]);
    return TimesPowerOfTwo(v, -58) * Int(static_cast<std::int64_t>(a.size()));
}

bool NearZero(const Polynomial& a, Extended x, Extended value) {
    const Extended bound = ErrorBound(a, x);
    return IsFinite(bound) && !IsNaN(value) && Abs(value) <= bound;
}

// A point strictly inside (u, v) that halves it: in value where u and v are
// of one magnitude, in magnitude (the middle of their exponents) where they
// lie many binades apart, and 0 where they have opposite signs, so that a
// root is found in some hundred steps wherever it lies.
Extended Split(Extended u, Extended v) {
    const Extended zero;
    if (u < zero && zero < v) return zero;
    // Zero counts as the smallest normal magnitude here.
    const int eu = IsZero(u) ? 1 : u.biasedExponent(), ev = IsZero(v) ? 1 : v.biasedExponent();
    if (eu - ev > 2 || ev - eu > 2) {
        const bool negative = IsZero(u) ? v.sign() : u.sign();
        return Extended::FromBits(negative, static_cast<std::uint16_t>((eu + ev) / 2), 0x8000000000000000u);
    }
    const Extended half = TimesPowerOfTwo(Int(1), -1);
    return u * half + v * half;  // cannot overflow
}

// The point between u and v where the sign of a changes; a(u) and a(v) have
// opposite signs.
Extended Bisect(const Polynomial& a, Extended u, Extended v, Extended au) {
    for (int i = 0; i < kMaxHalvings; ++i) {
        const Extended m = Split(u, v);
        if (!(u < m && m < v)) break;
        const Extended am = Evaluate(a, m);
        if (IsZero(am) || IsNaN(am)) return m;
        if (SignOf(am) == SignOf(au)) {
            u = m;
            au = am;
        } else {
            v = m;
        }
    }
    return Abs(au) < Abs(Evaluate(a, v)) ? u : v;
}

std::vector<Extended> Roots(const Polynomial& a, Extended lo, Extended hi) {
    const std::size_t degree = a.size() - 1;
    if (a.size() < 2) return {};
    if (degree == 1) {
        const Extended root = -(a[1] / a[0]);
        if (IsFinite(root) && lo <= root && root <= hi) return {root};
        return {};
    }
    Polynomial derivative(degree);
    for (std::size_t i = 0; i < degree; ++i) derivative[i] = a[i] * Int(static_cast<std::int64_t>(degree - i));

    // Between two turning points a is monotone: at most one root, found where
    // the sign changes; at a turning point it may touch zero.
    std::vector<Extended> knots{lo};
    for (Extended x : Roots(derivative, lo, hi))
        if (lo < x && x < hi) knots.push_back(x);
    knots.push_back(hi);

    std::vector<Extended> roots;
    std::vector<Extended> values;
    std::vector<bool> zero;
    for (Extended x : knots) {
        values.push_back(Evaluate(a, x));
        zero.push_back(NearZero(a, x, values.back()));
        if (zero.back()) roots.push_back(x);
    }
    for (std::size_t k = 0; k + 1 < knots.size(); ++k) {
        if (zero[k] || zero[k + 1]) continue;
        const int s = SignOf(values[k]), t = SignOf(values[k + 1]);
        if (s != 0 && t != 0 && s != t) roots.push_back(Bisect(a, knots[k], knots[k + 1], values[k]));
    }
    std::sort(roots.begin(), roots.end(), [](Extended x, Extended y) { return x < y; });
    roots.erase(std::unique(roots.begin(), roots.end(), [](Extended x, Extended y) { return x == y; }), roots.end());
    return roots;
}

}  // namespace

std::vector<Extended> RealRootsIn(const std::vector<Extended>& coefficients, Extended lo, Extended hi) {
    Polynomial a;
    int largest = 0, smallest = 0x7FFF;
    for (Extended c : coefficients) {
        if (!IsFinite(c)) return {};
        if (!IsZero(c)) {
            largest = std::max(largest, static_cast<int>(c.biasedExponent()));
            smallest = std::min(smallest, static_cast<int>(c.biasedExponent()));
        }
        if (!a.empty() || !IsZero(c)) a.push_back(c);
    }
    if (a.size() < 2 || !(lo <= hi)) return {};
    // Scaled by a power of two that puts the coefficients' exponents around
    // 0: the roots stay, and evaluations keep as far from overflow and
    // underflow as the coefficients allow.
    const int shift = 16383 - (largest + smallest) / 2;
    for (Extended& c : a) c = TimesPowerOfTwo(c, shift);
    return Roots(a, lo, hi);
}

}  // namespace simps::plot
