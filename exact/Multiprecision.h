#pragma once
// Binary floating point at the precisions the closed form is evaluated at,
// the rounding of exact values into it, and the few functions it needs done
// more carefully than the library does them. T is one of the Float types.
//
// The closed form's floating-point half is compiled as one unit (see
// exact/CMakeLists.txt): the templates of this header and of the others it
// is made of are instantiated once, in ClosedForm.cpp.

#include <boost/multiprecision/cpp_bin_float.hpp>

#include <array>
#include <cstdint>
#include <limits>

#include "exact/Dyadic.h"

namespace simps::exact {

namespace mp = boost::multiprecision;

template <unsigned Bits>
using Float = mp::number<mp::cpp_bin_float<Bits, mp::digit_base_2, void, std::int32_t>, mp::et_off>;

// x rounded once to T. A long mantissa is cut to a few more bits than T
// holds first, the bits cut off kept as one sticky bit, which rounds alike
// and spares converting thousands of bits.
template <class T>
T ToFloat(const Dyadic& x) {
    if (x.IsZero()) return T(0);
    const long keep = std::numeric_limits<T>::digits + 8;
    const long excess = static_cast<long>(mp::msb(mp::abs(x.Mantissa()))) + 1 - keep;
    if (excess <= 0) return ldexp(T(x.Mantissa()), static_cast<int>(x.Exponent()));
    Integer top = mp::abs(x.Mantissa()) >> excess;
    if (static_cast<long>(mp::lsb(mp::abs(x.Mantissa()))) < excess) top |= 1;  // sticky
    if (x.Sign() < 0) top = -top;
    return ldexp(T(top), static_cast<int>(x.Exponent() + excess));
}

template <class T>
T ToFloat(const Ratio& x) {
    return ToFloat<T>(x.numerator) / ToFloat<T>(x.denominator);
}

template <class T>
std::array<T, 4> Coefficients(const DyadicPolynomial& p) {
    return {ToFloat<T>(p[0]), ToFloat<T>(p[1]), ToFloat<T>(p[2]), ToFloat<T>(p[3])};
}

template <class T>
T Epsilon() {
    return std::numeric_limits<T>::epsilon();
}

// log(1 + w), w > -1, to a few units of the last place (the rounding of 1 + w
// is taken back out).
template <class T>
T Log1p(const T& w) {
    const T u = 1 + w;
    if (u == 1) return w;
    return log(u) * (w / (u - 1));
}

// artanh(w), |w| < 1/2.
template <class T>
T Artanh(const T& w) {
    return Log1p<T>(2 * w / (1 - w)) / 2;
}

// log(1 + w) - w for |w| < 1/2, by its series -w^2/2 + w^3/3 - ...
template <class T>
T Log1pLessLinear(const T& w) {
    T sum = 0, power = w;
    const T tiny = Epsilon<T>() / 4;
    for (int k = 2; k < 100000; ++k) {
        power *= -w;  // (-1)^(k + 1) w^k
        const T term = power / k;
        sum += term;
        if (abs(term) <= abs(sum) * tiny) break;
    }
    return sum;
}

// ln x for x > 0 given exactly: log1p of x - 1 near 1.
template <class T>
T LogOf(const Ratio& x) {
    const Dyadic w = x.numerator - x.denominator;  // (x - 1) * denominator
    if (Abs(w) * Dyadic(2) < Abs(x.denominator)) return Log1p<T>(ToFloat<T>(Ratio{w, x.denominator}));
    return log(ToFloat<T>(x));
}

// ln x for x > 0 known to a few units of the last place, with x - 1 = w known
// that well too.
template <class T>
T LogOf(const T& x, const T& w) {
    if (abs(w) < T(0.5)) return Log1p<T>(w);
    return log(x);
}

// Newton's method for a simple root of c[0] + c[1] x + c[2] x^2 + c[3] x^3,
// from x, until a step is within 16 units of the last place.
template <class T>
T Newton(const std::array<T, 4>& c, T x) {
    const T tolerance = Epsilon<T>() * 16;
    for (int i = 0; i < 100; ++i) {
        T value = c[3], slope = 0;
        for (std::size_t k = 3; k-- > 0;) {
            slope = slope * x + value;
            value = value * x + c[k];
        }
        if (slope == 0) break;
        const T step = value / slope;
        x -= step;
        if (abs(step) <= abs(x) * tolerance) break;
    }
    return x;
}

}  // namespace simps::exact
