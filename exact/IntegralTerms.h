#pragma once
// The closed form as a sum of terms in floating point, and the kinds of term
// every form of it is made of: a logarithm (or, for a complex pair, a
// logarithm and an angle) for a simple root, the integral of a power series,
// and the integrals of inverse powers.

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <vector>

#include "exact/FloatPolynomial.h"
#include "exact/Multiprecision.h"

namespace simps::exact {

// A value with the sum of the magnitudes of the terms that made it: the
// cancellation between them bounds the digits a precision can give. A term
// whose own parts cancelled (a difference of two logarithms, a residue
// near 0) is added with the magnitude of those parts, which its rounding
// error scales with, so that the cancellation inside it is seen too.
template <class T>
struct Evaluation {
    T value = 0, magnitude = 0;
    std::vector<std::array<T, 2>> roots;  // real part, imaginary part

    void Add(const T& term) { Add(term, abs(term)); }
    void Add(const T& term, const T& termMagnitude) {
        value += term;
        magnitude += termMagnitude;
    }
};

// An evaluation that gives no number, for a form that does not apply.
template <class T>
Evaluation<T> NoNumber() {
    Evaluation<T> e;
    e.value = e.magnitude = std::numeric_limits<T>::quiet_NaN();
    return e;
}

// Adds the integral over [lo, hi] of c / (x - root), for a real root, or of
// c / (x - root) + conj(c) / (x - conj(root)), for a complex one, given the
// offsets ua = lo - Re(root) and ub = hi - Re(root).
//
// A real root gives c ln(ub / ua), its argument's distance from 1 passed as
// width / ua so that a root far from [lo, hi] loses nothing to the rounding
// of ub / ua. A complex pair v = Im(root) gives 2 Re(c) ln|hi - root| /
// |lo - root| - 2 Im(c) (arg(hi - root) - arg(lo - root)): the ratio of the
// squared moduli is 1 + width (ua + ub) / (ua^2 + v^2), a log1p for a root
// far from [lo, hi] (where the ratio is near 1); near a limit, where the
// ratio is near 0 or large, the ratio (ub^2 + v^2) / (ua^2 + v^2) itself,
// which a log1p of an argument near -1 would lose. The
// difference of the arguments, the angle [lo, hi] subtends at the root, is
// one arc tangent, atan2(v width, ua ub + v^2): less than pi in magnitude
// for a root off the real axis, it has no branch cut to cross.
template <class T>
void AddSimpleRoot(Evaluation<T>& sum, const Complex<T>& c, const T& imaginary, const T& ua, const T& ub,
                   const T& width) {
    if (imaginary == 0) {
        sum.Add(c[0] * LogOf<T>(ub / ua, width / ua));
        return;
    }
    const T v = imaginary, atA = ua * ua + v * v;
    const T logRatio = LogOf<T>((ub * ub + v * v) / atA, width * (ua + ub) / atA) / 2;
    const T angle = atan2(v * width, ua * ub + v * v);
    sum.Add(2 * c[0] * logRatio);
    sum.Add(-2 * c[1] * angle);
}

// Adds the integral from -h to h of the power series of p(u) / q(u),
// q(0) != 0, to `terms` terms: the series' coefficients c_k by the recurrence
// q c = p, and over even k (the odd powers integrate to 0 over a symmetric
// interval) 2 c_k h^(k+1) / (k + 1). Where the nearest root of q lies 2^b h
// away, the terms shrink by about 2^b each, so the sum is as accurate as
// its leading terms and `terms` need only cover the precision's bits.
template <class T>
void AddSeriesIntegral(Evaluation<T>& sum, const Poly<T>& p, const Poly<T>& q, const T& h, std::size_t terms) {
    std::vector<T> c;
    T power = 2 * h;  // 2 h^(k+1)
    for (std::size_t k = 0; k < terms; ++k) {
        T value = k < p.size() ? p[k] : T(0);
        for (std::size_t j = 1; j < q.size() && j <= k; ++j) value -= q[j] * c[k - j];
        c.push_back(value / q[0]);
        if (k % 2 == 0) {
            sum.Add(c[k] * power / static_cast<int>(k + 1));
            power *= h * h;
        }
    }
}

// root - limit for a simple real root. Where the two are close, the
// difference loses the digits they share: Newton's method on G(limit + z)
// finds it instead. Where it is at least half the larger of them, the
// difference is as accurate as they are, and Newton's method on the shifted
// polynomial would not be: a limit far beyond the roots makes G(limit + z)
// nearly (z + limit)^n, whose rounded coefficients hide the roots.
template <class T>
T RootOffset(const DyadicPolynomial& atLimit, const T& root, const Dyadic& limit) {
    const T end = ToFloat<T>(limit), difference = root - end;
    if (2 * abs(difference) >= std::max(abs(root), abs(end))) return difference;
    return Newton<T>(Coefficients<T>(atLimit), difference);
}

// The integral of v^-p from va to vb (same sign, p >= 2), through the
// reciprocals: (ub^q - ua^q) / -q with q = p - 1 and ub - ua = -width / (va vb)
// known without cancellation; S_q = sum of ub^i ua^(q-1-i) carried along, so
// that ub^q - ua^q = (ub - ua) S_q never subtracts two close powers.
template <class T>
struct InversePowers {
    T ua, ub, difference, S = 1, ubPower = 1;
    int q = 1;
    InversePowers(const T& va, const T& vb, const T& width) : ua(1 / va), ub(1 / vb), difference(-width / (va * vb)) {}
    T Next() {  // the integral of v^-(q + 1), then q advances
        const T value = difference * S / -q;
        ubPower *= ub;
        S = ua * S + ubPower;
        ++q;
        return value;
    }
};

}  // namespace simps::exact
