#pragma once
// Exact rationals and polynomials with rational coefficients (degree small),
// inside the exact module only.

#include <vector>

#include "exact/Rational.h"
#include "exact/Solve.h"

namespace simps::exact {

// The value of a finite extended value, exactly. Precondition: biased exponent below 0x7FFF.
Rational ToRational(const Binary80& value);

// -1, 0 or 1.
int Sign(const Rational& value);

// Coefficients from the constant term up; never a trailing zero, so the zero
// polynomial has none and Degree() -1.
class Polynomial {
public:
    Polynomial() = default;
    explicit Polynomial(std::vector<Rational> coefficients);
    // c x^3 + d x^2 + e x + f from the highest coefficient down.
    static Polynomial Cubic(const Rational& c3, const Rational& c2, const Rational& c1, const Rational& c0);
    static Polynomial Constant(const Rational& c);
    // x - root
    static Polynomial Linear(const Rational& root);

    int Degree() const { return static_cast<int>(coefficients_.size()) - 1; }
    bool IsZero() const { return coefficients_.empty(); }
    // The coefficient of x^i (0 above the degree).
    Rational operator[](int i) const;
    const Rational& Leading() const { return coefficients_.back(); }

    Rational operator()(const Rational& x) const;  // Horner, exact
    Polynomial Derivative() const;
    // P(x + shift) as a polynomial in x.
    Polynomial Shifted(const Rational& shift) const;
    // P(-x)
    Polynomial Reflected() const;
    // P / Leading()
    Polynomial Monic() const;
    // Only even (odd) powers of x: P(-x) = P(x) (= -P(x)). Zero is both.
    bool IsEven() const;
    bool IsOdd() const;

    friend Polynomial operator+(const Polynomial& u, const Polynomial& v);
    friend Polynomial operator-(const Polynomial& u, const Polynomial& v);
    friend Polynomial operator*(const Polynomial& u, const Polynomial& v);
    friend Polynomial operator*(const Rational& k, const Polynomial& v);
    friend bool operator==(const Polynomial& u, const Polynomial& v) = default;

    // u = quotient * v + remainder, deg remainder < deg v. Precondition: v != 0.
    static void Divide(const Polynomial& u, const Polynomial& v, Polynomial& quotient, Polynomial& remainder);
    // The monic greatest common divisor; 0 when both are 0.
    static Polynomial Gcd(Polynomial u, Polynomial v);

    // Exact integral of the polynomial over [a, b].
    Rational Integral(const Rational& a, const Rational& b) const;

private:
    void Trim();
    std::vector<Rational> coefficients_;
};

// The sign changes along a Sturm chain of polynomials, members of sign 0
// skipped; `sign` gives each member's sign.
template <class Chain, class SignOf>
int SignChanges(const Chain& chain, SignOf sign) {
    int changes = 0, last = 0;
    for (const auto& p : chain) {
        const int s = sign(p);
        if (s == 0) continue;
        if (last != 0 && s != last) ++changes;
        last = s;
    }
    return changes;
}

// Sturm's count for a square-free polynomial: the number of its distinct real
// roots that are <= x (roots at x included).
class SturmSequence {
public:
    explicit SturmSequence(const Polynomial& squareFree);
    int RootsUpTo(const Rational& x) const;
    int RealRoots() const;

private:
    int SignChangesAt(const Rational& x) const;
    int SignChangesAtMinusInfinity() const;
    int SignChangesAtPlusInfinity() const;
    std::vector<Polynomial> chain_;
};

}  // namespace simps::exact
