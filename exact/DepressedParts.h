#pragma once
// The integral of a depressed part (exact/ClosedForm.h): N(X) / G(X) over
// [Xa, Xb] with G = X^2 + P or X^3 + P X + Q, in floating point at precision
// T. Each form takes what it can from the part's exact data (the values of G
// at the limits, its discriminant, G shifted to each limit) so that what is
// left in floating point does not cancel:
//  - far from every root of G, the Laurent series (LaurentIntegral);
//  - else the partial fractions over G's roots: a quadratic's pair at once
//    (QuadraticIntegral), a cubic's isolated root and then its pair
//    (CubicIntegral);
//  - a part left in x (DepressedPart::inX) by its roots in x
//    (PartialFractionsInX).

#include <algorithm>
#include <array>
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

// The exact data of a depressed part, computed once for every precision.
struct DepressedPartData {
    const DepressedPart* part = nullptr;
    Dyadic width;                 // Xb - Xa
    Ratio ratioAtEnds;            // G(Xb) / G(Xa)
    DyadicPolynomial atA, atB;    // G(Xa + z), G(Xb + z)
    Dyadic D;                     // degree 2: P + Xa Xb
    Ratio oneMinusW2;             // degree 2, P < 0: 1 + P z^2 with z = width / D
    std::optional<DepressedCubic> cubic;
    // The Laurent series about 0 converges on [Xa, Xb] with `bitsPerTerm` bits a term.
    bool far = false;
    long bitsPerTerm = 0;
};

DepressedPartData PrepareDepressedPart(const DepressedPart& part);

// The integral of N(X) / G(X) over [Xa, Xb] where every root of G is
// 2^bitsPerTerm times nearer to 0 than either limit: the Laurent series
// N(X) / G(X) = sum over k >= 1 of e_k X^-k, its coefficients by the
// recurrence G e = N, integrated term by term as e_1 ln(Xb / Xa) and
// e_k (Xb^(1-k) - Xa^(1-k)) / (1 - k). There partial fractions would be
// logarithms of ratios near 1 with large residues of opposite signs, which
// cancel; the series' terms shrink by 2^bitsPerTerm each, and the powers'
// differences go through the reciprocals, ub^j - ua^j = (ub - ua) S_j with
// ub - ua = -(Xb - Xa) / (Xa Xb) rounded once from exact values.
template <class T>
Evaluation<T> LaurentIntegral(const DepressedPartData& d) {
    const DepressedPart& part = *d.part;
    const T P = ToFloat<T>(part.P), Q = ToFloat<T>(part.Q);
    const std::array<T, 4> N = Coefficients<T>(part.numerator);
    const int terms = static_cast<int>((std::numeric_limits<T>::digits + 24) / d.bitsPerTerm) + 4;
    std::vector<T> e(static_cast<std::size_t>(terms + 1));
    auto at = [&](int k) -> T { return k >= 1 ? e[static_cast<std::size_t>(k)] : T(0); };
    for (int k = 1; k <= terms; ++k) {
        T value;
        if (part.degree == 3) {
            value = k <= 3 ? N[static_cast<std::size_t>(3 - k)] : T(0);
            value -= P * at(k - 2) + Q * at(k - 3);
        } else {
            value = k <= 2 ? N[static_cast<std::size_t>(2 - k)] : T(0);
            value -= P * at(k - 2);
        }
        e[static_cast<std::size_t>(k)] = value;
    }
    // X^(1-k) from Xa to Xb: (ub - ua) S(k-1), S(j) = sum ub^i ua^(j-1-i), ub - ua = -width / (Xa Xb).
    const T ua = 1 / ToFloat<T>(part.Xa), ub = 1 / ToFloat<T>(part.Xb);
    const T difference = ToFloat<T>(Ratio{-d.width, part.Xa * part.Xb});
    Evaluation<T> sum;
    sum.Add(e[1] * LogOf<T>(Ratio{part.Xb, part.Xa}));
    T S = 1, ubPower = 1;
    for (int k = 2; k <= terms; ++k) {
        if (k > 2) {
            ubPower *= ub;
            S = ua * S + ubPower;
        }
        sum.Add(e[static_cast<std::size_t>(k)] * difference * S / (1 - k));
    }
    return sum;
}

// The integral of (u X + v) / (X^2 + P) over [Xa, Xb], no root in it:
// (u / 2) ln(G(Xb) / G(Xa)), whose argument is an exact ratio (a log1p when
// it is near 1), plus v J with J the integral of 1 / (X^2 + P), from one
// function of the exact D = P + Xa Xb rather than a difference of two:
//  - P = s^2 > 0: J = atan2(s (Xb - Xa), D) / s, the difference of the two
//    arc tangents in one, right in every quadrant;
//  - P = -s^2 < 0, roots at -s and s: J = artanh(w) / s with w = s z,
//    z = (Xb - Xa) / D. For |w| < 1/2 as z artanh(w) / w, which stays
//    accurate as s goes to 0; else, where a limit comes near a root and w
//    near 1 or -1, from 2 artanh(w) = 2 ln(1 + w) - ln(1 - w^2) (or its
//    mirror) with 1 - w^2 = (D^2 + P (Xb - Xa)^2) / D^2 exact, so that the
//    small distance to the root is never the rounding of 1 - |w|.
template <class T>
Evaluation<T> QuadraticIntegral(const DepressedPartData& d) {
    const DepressedPart& part = *d.part;
    const T u = ToFloat<T>(part.numerator[1]), v = ToFloat<T>(part.numerator[0]);
    Evaluation<T> sum;
    sum.Add(u / 2 * LogOf<T>(d.ratioAtEnds));
    if (v == 0) return sum;
    const T width = ToFloat<T>(d.width);
    T J;
    if (part.P.Sign() > 0) {
        const T s = sqrt(ToFloat<T>(part.P));
        J = atan2(s * width, ToFloat<T>(d.D)) / s;
    } else {
        const T s = sqrt(-ToFloat<T>(part.P));
        const T z = ToFloat<T>(Ratio{d.width, d.D});
        const T w = s * z;
        if (abs(w) < T(0.5)) {
            J = z * Artanh<T>(w) / w;
        } else if (w > 0) {
            J = (2 * log(1 + w) - LogOf<T>(d.oneMinusW2)) / (2 * s);
        } else {
            J = (LogOf<T>(d.oneMinusW2) - 2 * log(1 - w)) / (2 * s);
        }
    }
    sum.Add(v * J);
    return sum;
}

// The integral of 1 / ((X - alpha)^2 + sigma) over [Xa, Xb], no root in it,
// and the magnitude its rounding error scales with, given D = sigma +
// (Xa - alpha)(Xb - alpha) and the magnitude of the terms D was computed
// from: as in QuadraticIntegral, an arc tangent for a complex pair
// (sigma > 0), an artanh for a real pair x-, x+ = alpha -+ sqrt(-sigma) seen
// from afar (|w| < 1/2). Where a limit comes near one of the real pair, or
// where D lost too many digits to tell, (1 / 2s) ln((Xb - x+)(Xa - x-) /
// ((Xa - x+)(Xb - x-))) from the roots' offsets from the limits, which
// `offsets` gives as {x- - Xa, x- - Xb, x+ - Xa, x+ - Xb}: asked for only
// then, as they cost a Newton iteration each. A complex pair whose D is not
// known well enough gives no number: its angle would be a guess, alike at
// every precision.
template <class T, class Offsets>
std::array<T, 2> PairIntegral(const T& sigma, const T& D, const T& Dmagnitude, const T& width, Offsets offsets) {
    const T doubt = Dmagnitude * Epsilon<T>() * 64;  // D may be off by this much
    if (sigma > 0) {
        const T s = sqrt(sigma), sw = s * width, norm = D * D + sw * sw;
        if (doubt * doubt >= norm) return {std::numeric_limits<T>::quiet_NaN(), T(0)};
        const T J = atan2(sw, D) / s;
        return {J, abs(J) + width * Dmagnitude / norm};
    }
    const T s = sqrt(-sigma);
    const T z = width / D;
    const T w = s * z;
    if (abs(w) < T(0.5) && doubt < abs(D)) {
        const T J = z * Artanh<T>(w) / w;
        return {J, abs(J) * (1 + Dmagnitude / abs(D))};
    }
    const std::array<T, 4> o = offsets();
    const T plus = LogOf<T>(o[3] / o[2], -width / o[2]);
    const T minus = LogOf<T>(o[1] / o[0], -width / o[0]);
    return {(plus - minus) / (2 * s), (abs(plus) + abs(minus)) / (2 * s)};
}

// The integral of (r2 X^2 + r1 X + r0) / (X^3 + P X + Q) over [Xa, Xb], no
// root in it. With G = (X - x1) q, q = X^2 + B X + C = (X - alpha)^2 + sigma
// (Factor), the partial fractions are A / (X - x1) + (u X + v) / q with
// A = N(x1) / G'(x1), u = r2 - A, v = r1 - A B + x1 u, and
//   A ln((Xb - x1) / (Xa - x1)) + (u / 2) ln(q(Xb) / q(Xa)) + (v - u B / 2) J,
// J = PairIntegral. The isolated root keeps its own logarithm, with its
// offsets from the limits found by RootOffset; the pair is never split into
// two roots, which may be too close to tell apart, and enters only through
// q, whose coefficients hold it exactly enough. ln(q(Xb) / q(Xa)) is
// ln(G(Xb) / G(Xa)), an exact ratio, less the first logarithm; where the two
// cancel (the pair's logarithm much smaller than the root's), it comes
// instead from q(Xb) - q(Xa) = (Xb - Xa)(Xa + Xb - 2 alpha) as a log1p.
template <class T>
Evaluation<T> CubicIntegral(const DepressedPartData& d) {
    const DepressedPart& part = *d.part;
    const CubicFactors<T> s = Factor<T>(*d.cubic);
    const T width = ToFloat<T>(d.width);
    const T za = RootOffset<T>(d.atA, s.x1, part.Xa), zb = RootOffset<T>(d.atB, s.x1, part.Xb);
    const T L1 = LogOf<T>(zb / za, -width / za);  // ln((Xb - x1) / (Xa - x1))

    // The residues and the pair's numerator, with the magnitudes their
    // rounding errors scale with: a root of N near x1 makes A small by
    // cancellation, as u = r2 - A and v can be.
    const std::array<T, 4> r = Coefficients<T>(part.numerator);
    const T ax1 = abs(s.x1);
    const T A = ((r[2] * s.x1 + r[1]) * s.x1 + r[0]) / s.slope;
    const T Amagnitude = ((abs(r[2]) * ax1 + abs(r[1])) * ax1 + abs(r[0])) / abs(s.slope);
    const T u = r[2] - A, umagnitude = abs(r[2]) + Amagnitude;
    const T v = r[1] - A * s.B + s.x1 * u;
    const T vmagnitude = abs(r[1]) + Amagnitude * abs(s.B) + ax1 * umagnitude;

    const T Lratio = LogOf<T>(d.ratioAtEnds);
    T Lq = Lratio - L1, Lqmagnitude = abs(Lratio) + abs(L1);
    // q at the limits: G there, exact, over the offset of x1.
    const T qa = ToFloat<T>(d.atA[0]) / -za, qb = ToFloat<T>(d.atB[0]) / -zb;
    if (abs(Lq) * 8 < abs(L1)) {
        const T sum = ToFloat<T>(part.Xa + part.Xb);
        Lq = Log1p<T>(width * (sum - 2 * s.alpha) / qa);
        Lqmagnitude = abs(Lq) + width * (abs(sum) + 2 * abs(s.alpha)) / abs(qa);
    }
    // D = sigma + ya yb from the pair's centre, or (q(Xa) + q(Xb) - width^2) / 2
    // from q's values, each right to a few units: the first cancels where the
    // pair is wide against the interval and near it, the second where it is
    // narrow; the one whose terms are smaller is taken. Both cancelling
    // (a pair far from 0 in X, near a limit and narrow) sends PairIntegral
    // to the roots' offsets, or for a complex pair to no number.
    const T Xa = ToFloat<T>(part.Xa), Xb = ToFloat<T>(part.Xb);
    const T ya = Xa - s.alpha, yb = Xb - s.alpha;
    T D = s.sigma + ya * yb;
    T Dmagnitude = abs(s.sigma) + abs(ya * yb) + (abs(Xa) + abs(s.alpha)) * abs(yb) + (abs(Xb) + abs(s.alpha)) * abs(ya);
    const T fromValues = (qa + qb - width * width) / 2, fromValuesMagnitude = (abs(qa) + abs(qb) + width * width) / 2;
    if (fromValuesMagnitude < Dmagnitude) D = fromValues, Dmagnitude = fromValuesMagnitude;
    const std::array<T, 2> J = PairIntegral<T>(s.sigma, D, Dmagnitude, width, [&] {
        const std::array<T, 2> x = RealPair<T>(s.alpha, s.sigma, s.C);
        return std::array<T, 4>{RootOffset<T>(d.atA, x[0], part.Xa), RootOffset<T>(d.atB, x[0], part.Xb),
                                RootOffset<T>(d.atA, x[1], part.Xa), RootOffset<T>(d.atB, x[1], part.Xb)};
    });
    Evaluation<T> sum;
    sum.Add(A * L1, Amagnitude * abs(L1));
    sum.Add(u / 2 * Lq, umagnitude / 2 * Lqmagnitude);
    sum.Add((v - u * s.B / 2) * J[0], (vmagnitude + umagnitude * abs(s.B) / 2) * J[1]);
    return sum;
}

// The integral of R(x) / (s G(x)) over [lo, hi] for a part left in x: the sum
// over G's roots rho of c ln((hi - rho) / (lo - rho)), c = R(rho) / (s G'(rho)),
// a complex pair giving twice the real part of one of its terms. The shift to
// X would have cost the limits their low bits; the roots in x (RootsOf) lose
// nothing to it. Two roots closer to each other than 2^-32 of their distance
// from the interval make residues that cancel inside G' at the roots, out of
// sight of the terms' magnitudes: this form then gives no number.
template <class T>
Evaluation<T> PartialFractionsInX(const DepressedPartData& d) {
    const DepressedPart::InX& part = *d.part->inX;
    const Evaluation<T> found = RootsOf<T>(part.G, d.cubic);
    const std::array<T, 4> g = Coefficients<T>(part.G), r = Coefficients<T>(part.R);
    const T s = ToFloat<T>(part.s), lo = ToFloat<T>(part.lo), hi = ToFloat<T>(part.hi);
    const Poly<T> top(r.begin(), r.end()), slope = Derivative<T>(Times<T>({g.begin(), g.end()}, {s}));
    Evaluation<T> sum;
    const T middle = (lo + hi) / 2;
    for (std::size_t i = 0; i < found.roots.size(); ++i) {
        const auto& z = found.roots[i];
        const T reach = ldexp(abs(z[0] - middle) + abs(z[1]), -32);
        bool close = z[1] != 0 && 2 * z[1] < reach;  // to its conjugate
        for (std::size_t j = 0; j < i; ++j)
            close = close || abs(z[0] - found.roots[j][0]) + abs(z[1] - found.roots[j][1]) < reach;
        if (close) return NoNumber<T>();
    }
    for (const auto& rho : found.roots)
        AddSimpleRoot<T>(sum, Quotient<T>(ValueAt<T>(top, rho), ValueAt<T>(slope, rho)), rho[1], lo - rho[0],
                         hi - rho[0], hi - lo);
    return sum;
}

}  // namespace simps::exact
