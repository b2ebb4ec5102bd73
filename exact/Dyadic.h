#pragma once
// Exact binary fractions m * 2^e, and polynomials with such coefficients.
//
// Every input is one, and sums and products of them stay one, so the exact
// algebra of the common case never divides. A sum of values far apart in
// magnitude costs in proportion to the distance (the integer holds every bit
// between them); products of inputs stay short. Nothing is reduced by a
// greatest common divisor, which is what makes rationals slow on inputs like
// 1e4000 x^3 + 1e-4000.

#include <array>
#include <cstdint>
#include <vector>

#include "exact/Polynomial.h"

namespace simps::exact {

class Dyadic {
public:
    Dyadic() = default;
    Dyadic(long long integer) : mantissa_(integer) { Normalize(); }  // NOLINT: integers are dyadic
    Dyadic(Integer mantissa, long exponent) : mantissa_(std::move(mantissa)), exponent_(exponent) { Normalize(); }
    // Precondition: biased exponent below 0x7FFF.
    static Dyadic From(const Binary80& value);

    const Integer& Mantissa() const { return mantissa_; }
    long Exponent() const { return exponent_; }
    int Sign() const { return mantissa_.sign(); }
    bool IsZero() const { return mantissa_ == 0; }
    // floor(log2 |x|); x != 0.
    long Log2() const;
    Rational ToRational() const;

    friend Dyadic operator+(const Dyadic& x, const Dyadic& y);
    friend Dyadic operator-(const Dyadic& x, const Dyadic& y);
    friend Dyadic operator*(const Dyadic& x, const Dyadic& y);
    friend Dyadic operator-(const Dyadic& x) { return Dyadic(Integer(-x.mantissa_), x.exponent_); }
    // x * 2^n
    friend Dyadic Scale(const Dyadic& x, long n) { return Dyadic(x.mantissa_, x.exponent_ + n); }
    friend bool operator==(const Dyadic& x, const Dyadic& y) {
        return x.mantissa_ == y.mantissa_ && (x.mantissa_ == 0 || x.exponent_ == y.exponent_);
    }
    friend bool operator<(const Dyadic& x, const Dyadic& y) { return (x - y).Sign() < 0; }
    friend bool operator<=(const Dyadic& x, const Dyadic& y) { return (x - y).Sign() <= 0; }

private:
    void Normalize();  // odd mantissa, or zero with exponent 0
    Integer mantissa_;
    long exponent_ = 0;
};

inline Dyadic Abs(const Dyadic& x) { return x.Sign() < 0 ? -x : x; }

// A quotient of two dyadic values, not reduced; denominator != 0.
struct Ratio {
    Dyadic numerator, denominator = Dyadic(1);
    Rational ToRational() const { return numerator.ToRational() / denominator.ToRational(); }
    int Sign() const { return numerator.Sign() * denominator.Sign(); }
};

// Degree at most 3, coefficient of x^i at [i].
class DyadicPolynomial {
public:
    DyadicPolynomial() = default;
    explicit DyadicPolynomial(std::array<Dyadic, 4> coefficients) : c_(std::move(coefficients)) {}

    int Degree() const;
    const Dyadic& operator[](int i) const { return c_[static_cast<std::size_t>(i)]; }
    Dyadic& operator[](int i) { return c_[static_cast<std::size_t>(i)]; }
    Dyadic operator()(const Dyadic& x) const;
    // P(x + shift), P(k x), k P(x)
    DyadicPolynomial Shifted(const Dyadic& shift) const;
    DyadicPolynomial Stretched(const Dyadic& k) const;
    DyadicPolynomial Times(const Dyadic& k) const;
    Polynomial ToPolynomial() const;

private:
    std::array<Dyadic, 4> c_;
};

// The discriminant of a polynomial of degree 2 or 3 (of its degree).
Dyadic Discriminant(const DyadicPolynomial& g);

// Sturm's count for a square-free polynomial of degree 1 to 3, in binary
// fractions: pseudo-remainders times a positive factor keep the signs of
// Sturm's remainders and never divide, so no rational is ever reduced.
class DyadicSturm {
public:
    explicit DyadicSturm(const DyadicPolynomial& squareFree);
    // The number of distinct real roots <= x (roots at x included).
    int RootsUpTo(const Dyadic& x) const;

private:
    int SignChangesAt(const Dyadic& x) const;
    int SignChangesAtMinusInfinity() const;
    std::vector<DyadicPolynomial> chain_;
};

// True when F and G (G != 0) certainly share no factor of positive degree:
// their images modulo one of a few primes that keep both degrees are
// coprime. False means that they may share one (then decide exactly).
bool CoprimeModuloPrime(const DyadicPolynomial& F, const DyadicPolynomial& G);

}  // namespace simps::exact
