#pragma once
// The integral of F(x) / G(x) over [lo, hi] with G's roots split by their
// distance from the interval (NearFarPart, exact/ClosedForm.h), in floating
// point at precision T. The steps, each a function below:
//  1. GroupRoots: G's roots, each alone or, for two close together as seen
//     from the interval, as one quadratic factor;
//  2. SeparateNearFromFar: the groups eight half-widths from the middle or
//     more make the far factor, the others the near one;
//  3. SplitFraction: F / G = X / far + U / near;
//  4. AddFarPart: X / far by its Taylor series about the middle;
//  5. AddNearPartFromAfar, where the interval lies far from every near root:
//     U / near by its Laurent series about their centre; else
//     AddNearPartByRoots: U / near by its partial fractions.
// The far roots' logarithms would have cancelled against the polynomial part
// and against each other; in the series they never appear.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

#include "exact/ClosedForm.h"
#include "exact/CubicRoots.h"
#include "exact/FloatPolynomial.h"
#include "exact/IntegralTerms.h"
#include "exact/Multiprecision.h"

namespace simps::exact {

// The exact data of a near/far split, computed once for every precision.
struct NearFarData {
    const NearFarPart* part = nullptr;
    std::optional<DepressedCubic> cubic;  // of part->rest, when a cubic
    DyadicPolynomial atLo, atHi;          // G(lo + z), G(hi + z)
};

NearFarData PrepareNearFar(const NearFarPart& part);

// A root of G at precision T: re + i im (one of a complex pair), with its
// multiplicity, and its exact value where G's factorization gave one.
template <class T>
struct PlacedRoot {
    T re, im;
    int multiplicity;
    const Ratio* exact;
};

// Roots of G that stay together in one factor: an exact root with its
// multiplicity, a numeric real root, a complex pair, or two roots close to
// each other as one quadratic factor; all within `radius` of `centre`.
template <class T>
struct RootGroup {
    Poly<T> factor;  // monic
    T centre, radius;
    std::vector<PlacedRoot<T>> roots;
};

// The group of one root (a complex one with its conjugate).
template <class T>
RootGroup<T> SingleRootGroup(const PlacedRoot<T>& r) {
    RootGroup<T> u{{T(1)}, r.re, T(0), {r}};
    if (r.im != 0) {
        u.factor = {r.re * r.re + r.im * r.im, -2 * r.re, T(1)};
        u.radius = r.im;
    }
    for (int i = 0; r.im == 0 && i < r.multiplicity; ++i) u.factor = Times<T>(u.factor, {-r.re, T(1)});
    return u;
}

// Step 1: G's roots in groups: the exact ones each alone; of the rest (a
// square-free quadratic or cubic), a cubic's isolated root alone, and the
// pair as one quadratic factor where it is close together compared with its
// distance from the middle of the interval (its coefficients hold what the
// two roots, perhaps merged at this precision, do not), else each alone.
// None where the cubic's isolated root is not among the roots found.
template <class T>
std::optional<std::vector<RootGroup<T>>> GroupRoots(const NearFarData& d, const T& middle) {
    const NearFarPart& part = *d.part;
    std::vector<RootGroup<T>> groups;
    for (const auto& [root, multiplicity] : part.exactRoots)
        groups.push_back(SingleRootGroup<T>({ToFloat<T>(root), T(0), multiplicity, &root}));
    if (part.rest.Degree() < 2) return groups;
    QuadraticFactor<T> factor;
    const Evaluation<T> found = RootsOf<T>(part.rest, d.cubic, &factor);
    // The pair: the last two roots of a cubic, or one complex root standing for both.
    const T centre = -factor.b / 2, radius = factor.halfDistance;
    std::vector<PlacedRoot<T>> pair;
    for (const auto& z : found.roots) pair.push_back({z[0], z[1], 1, nullptr});
    if (part.rest.Degree() == 3) {
        const auto isolated = std::find_if(pair.begin(), pair.end(), [&](const PlacedRoot<T>& r) {
            return r.im == 0 && r.re == factor.isolated;
        });
        if (isolated == pair.end()) return std::nullopt;
        groups.push_back(SingleRootGroup<T>(*isolated));
        pair.erase(isolated);
    }
    if (abs(centre - middle) > 16 * radius) {
        groups.push_back({{factor.c, factor.b, T(1)}, centre, radius, pair});
    } else {
        for (const PlacedRoot<T>& r : pair) groups.push_back(SingleRootGroup<T>(r));
    }
    return groups;
}

// G / g = near * far, both monic (g: G's leading coefficient).
template <class T>
struct NearAndFar {
    Poly<T> near{T(1)}, far{T(1)};
    std::vector<const RootGroup<T>*> nearGroups;
    std::vector<PlacedRoot<T>> nearRoots;
    T nearestFar = -1;  // the far groups' least distance from the middle; -1 without any
};

// Step 2: a group is far when all of it lies eight half-widths (h) from the
// middle or more: a complex pair centre +- i radius at its distance from the
// middle, a group of real roots (or of two merged) as the disk about its
// centre that holds them.
template <class T>
NearAndFar<T> SeparateNearFromFar(const std::vector<RootGroup<T>>& groups, const T& middle, const T& h) {
    NearAndFar<T> s;
    for (const RootGroup<T>& u : groups) {
        const T offset = abs(u.centre - middle);
        const T distance = u.roots.front().im != 0 ? T(sqrt(offset * offset + u.radius * u.radius)) : offset - u.radius;
        if (distance >= 8 * h) {
            s.far = Times<T>(s.far, u.factor);
            if (s.nearestFar < 0 || distance < s.nearestFar) s.nearestFar = distance;
        } else {
            s.near = Times<T>(s.near, u.factor);
            s.nearGroups.push_back(&u);
            s.nearRoots.insert(s.nearRoots.end(), u.roots.begin(), u.roots.end());
        }
    }
    return s;
}

// F / G = X / far + U / near, deg U < deg near.
template <class T>
struct NearFarFractions {
    Poly<T> X, U;
};

// Step 3: F = A near + B, g far U = B modulo near (g: G's leading
// coefficient), X = (A - K) / g with K the quotient of g far U by near.
template <class T>
NearFarFractions<T> SplitFraction(const NearFarPart& part, const NearAndFar<T>& s) {
    const std::size_t dn = s.near.size() - 1;
    const T g = ToFloat<T>(part.G[part.G.Degree()]);
    Poly<T> f;
    for (int i = 0; i <= std::max(part.F.Degree(), 0); ++i) f.push_back(ToFloat<T>(part.F[i]));
    Poly<T> A, B, U(std::max<std::size_t>(dn, 1), T(0)), K, ignored;
    DivideMonic<T>(f, s.near, A, B);
    const Poly<T> gFar = Times<T>(s.far, {g});
    if (dn > 0) {
        U = SolveModulo<T>(gFar, B, s.near);
        DivideMonic<T>(Times<T>(gFar, U), s.near, K, ignored);
    }
    Poly<T> X = A;
    if (X.size() < K.size()) X.resize(K.size(), T(0));
    for (std::size_t i = 0; i < K.size(); ++i) X[i] -= K[i];
    for (T& x : X) x /= g;
    return {X, U};
}

// Step 4: the integral of X / far over [middle - h, middle + h] by its
// Taylor series about the middle (AddSeriesIntegral), with as many terms as
// the nearest far root allows bits a term (at least 3).
template <class T>
void AddFarPart(Evaluation<T>& sum, const Poly<T>& X, const NearAndFar<T>& s, const T& middle, const T& h) {
    const Poly<T> x = ShiftedBy<T>(X, middle), q = ShiftedBy<T>(s.far, middle);
    std::size_t terms = x.size();
    if (s.far.size() > 1) {
        const long perTerm = static_cast<long>(floor(log2(s.nearestFar / h)));
        terms += static_cast<std::size_t>((std::numeric_limits<T>::digits + 24) / perTerm + 4);
    }
    AddSeriesIntegral<T>(sum, x, q, h, terms);
}

// Step 5, where the interval lies farther from the near roots' centre than
// four times their spread: the integral of U / near over [lo, hi] by the
// Laurent series of U / near in v = x - centre, sum e_p v^-p, integrated as
// e_1 ln(vb / va) and inverse powers. The near roots' logarithms, nearly
// equal seen from there, would have cancelled. False where the interval is
// not that far, and nothing is added.
template <class T>
bool AddNearPartFromAfar(Evaluation<T>& sum, const Poly<T>& U, const NearAndFar<T>& s, const T& lo, const T& hi,
                         const T& width) {
    const std::size_t dn = s.near.size() - 1;
    T centre = 0, radius = 0;
    for (const RootGroup<T>* u : s.nearGroups) centre += u->centre * static_cast<int>(u->factor.size() - 1);
    centre /= static_cast<int>(dn);
    for (const RootGroup<T>* u : s.nearGroups) radius = std::max(radius, T(abs(u->centre - centre) + u->radius));
    const T distance = centre < lo ? lo - centre : centre > hi ? centre - hi : T(0);
    if (!(distance > 4 * radius)) return false;
    const Poly<T> around = ShiftedBy<T>(s.near, centre), u = ShiftedBy<T>(U, centre);
    std::size_t terms = dn;
    if (radius != 0)
        terms += static_cast<std::size_t>((std::numeric_limits<T>::digits + 24) /
                                              std::max(1L, static_cast<long>(floor(log2(distance / radius)))) +
                                          4);
    const T va = lo - centre, vb = hi - centre;
    InversePowers<T> powers(va, vb, width);
    std::vector<T> e(terms + 1, T(0));  // e[p]: the coefficient of v^-p
    for (std::size_t p = 1; p <= terms; ++p) {
        T value = p <= dn ? u[dn - p] : T(0);
        for (std::size_t l = 1; l <= dn && l < p; ++l) value -= around[dn - l] * e[p - l];
        e[p] = value;
        sum.Add(p == 1 ? value * LogOf<T>(vb / va, width / va) : value * powers.Next());
    }
    return true;
}

// Step 5 otherwise: the integral of U / near over [lo, hi] by its partial
// fractions over the near roots, each root's distances from the limits found
// without cancellation (from its exact value, or by RootOffset): a complex
// pair by AddSimpleRoot; a real root of multiplicity m by the coefficients
// t_i of U / V about it, V = near / (x - root)^m, giving a logarithm and
// m - 1 inverse powers.
template <class T>
void AddNearPartByRoots(Evaluation<T>& sum, const NearFarData& d, const Poly<T>& U, const NearAndFar<T>& s,
                        const T& lo, const T& hi, const T& width) {
    const NearFarPart& part = *d.part;
    const Poly<T> slope = Derivative<T>(s.near);
    for (const PlacedRoot<T>& r : s.nearRoots) {
        if (r.im != 0) {
            const Complex<T> root{r.re, r.im};
            AddSimpleRoot<T>(sum, Quotient<T>(ValueAt<T>(U, root), ValueAt<T>(slope, root)), r.im, lo - r.re,
                             hi - r.re, width);
            continue;
        }
        T oa, ob;  // lo - root, hi - root
        if (r.exact) {
            oa = ToFloat<T>(Ratio{part.lo * r.exact->denominator - r.exact->numerator, r.exact->denominator});
            ob = ToFloat<T>(Ratio{part.hi * r.exact->denominator - r.exact->numerator, r.exact->denominator});
        } else {
            oa = -RootOffset<T>(d.atLo, r.re, part.lo);
            ob = -RootOffset<T>(d.atHi, r.re, part.hi);
        }
        // U / V about the root: t_i for (x - root)^(i - multiplicity).
        Poly<T> V = s.near, rest, ignored;
        for (int i = 0; i < r.multiplicity; ++i) {
            DivideMonic<T>(V, {-r.re, T(1)}, rest, ignored);
            V = rest;
        }
        const Poly<T> us = ShiftedBy<T>(U, r.re), vs = ShiftedBy<T>(V, r.re);
        std::vector<T> t;
        InversePowers<T> powers(oa, ob, width);
        for (int i = 0; i < r.multiplicity; ++i) {
            T value = static_cast<std::size_t>(i) < us.size() ? us[static_cast<std::size_t>(i)] : T(0);
            for (int l = 1; l <= i && static_cast<std::size_t>(l) < vs.size(); ++l)
                value -= vs[static_cast<std::size_t>(l)] * t[static_cast<std::size_t>(i - l)];
            t.push_back(value / vs[0]);
        }
        // Orders 1, 2, ...: the logarithm, then the inverse powers.
        for (int order = 1; order <= r.multiplicity; ++order) {
            const T& coefficient = t[static_cast<std::size_t>(r.multiplicity - order)];
            sum.Add(order == 1 ? coefficient * LogOf<T>(ob / oa, width / oa) : coefficient * powers.Next());
        }
    }
}

// The integral of F(x) / G(x) over [lo, hi] by the near/far split; no number
// where the roots cannot be grouped at this precision.
template <class T>
Evaluation<T> NearFarIntegral(const NearFarData& d) {
    const NearFarPart& part = *d.part;
    const T lo = ToFloat<T>(part.lo), hi = ToFloat<T>(part.hi), width = ToFloat<T>(part.hi - part.lo);
    const T middle = ToFloat<T>(Scale(part.lo + part.hi, -1)), h = width / 2;
    const std::optional<std::vector<RootGroup<T>>> groups = GroupRoots<T>(d, middle);
    if (!groups) return NoNumber<T>();
    const NearAndFar<T> split = SeparateNearFromFar<T>(*groups, middle, h);
    const NearFarFractions<T> fractions = SplitFraction<T>(part, split);
    Evaluation<T> sum;
    AddFarPart<T>(sum, fractions.X, split, middle, h);
    if (split.near.size() == 1) return sum;
    if (!AddNearPartFromAfar<T>(sum, fractions.U, split, lo, hi, width))
        AddNearPartByRoots<T>(sum, d, fractions.U, split, lo, hi, width);
    return sum;
}

}  // namespace simps::exact
