#pragma once
// An exact count of the real roots of G after the factors it shares with F
// are cancelled, in GMP's rationals: the tests' and the fuzzing target's own
// reference for the exact module's verdict, sharing none of its code (the module works in
// Boost's integers and binary fractions, with numeric roots placed by exact
// signs). Euclid's algorithm for the greatest common divisors, Sturm's
// sequence for the count.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "exact/Solve.h"

namespace simps::test {

// The coefficient of x^i at [i]; no trailing zero, so the zero polynomial is empty.
using RationalPolynomial = std::vector<mpq_class>;

inline void Trim(RationalPolynomial& p) {
    while (!p.empty() && p.back() == 0) p.pop_back();
}

inline int Degree(const RationalPolynomial& p) { return static_cast<int>(p.size()) - 1; }

// The exact value of an extended value's fields (biased exponent below 0x7FFF).
inline mpq_class ValueOf(const exact::Binary80& v) {
    const long exponent = (v.biasedExponent == 0 ? 1L : static_cast<long>(v.biasedExponent)) - 16383 - 63;
    mpz_class significand;
    mpz_import(significand.get_mpz_t(), 1, -1, sizeof v.significand, 0, 0, &v.significand);
    mpq_class q(significand);
    if (exponent >= 0) {
        mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(exponent));
    } else {
        mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-exponent));
    }
    return v.sign ? mpq_class(-q) : q;
}

// c3 x^3 + c2 x^2 + c1 x + c0.
inline RationalPolynomial Cubic(const exact::Binary80& c3, const exact::Binary80& c2, const exact::Binary80& c1,
                                const exact::Binary80& c0) {
    RationalPolynomial p{ValueOf(c0), ValueOf(c1), ValueOf(c2), ValueOf(c3)};
    Trim(p);
    return p;
}

// u = quotient * v + remainder, v != 0.
inline void Divide(RationalPolynomial u, const RationalPolynomial& v, RationalPolynomial& quotient,
                   RationalPolynomial& remainder) {
    Trim(u);
    quotient.assign(u.size() >= v.size() ? u.size() - v.size() + 1 : 0, mpq_class(0));
    while (u.size() >= v.size()) {
        const std::size_t shift = u.size() - v.size();
        const mpq_class k = u.back() / v.back();
        quotient[shift] = k;
        for (std::size_t i = 0; i < v.size(); ++i) u[i + shift] -= k * v[i];
        u.pop_back();  // its coefficient is now exactly zero
        Trim(u);
    }
    remainder = std::move(u);
}

// The monic greatest common divisor (empty when both are zero).
inline RationalPolynomial Gcd(RationalPolynomial u, RationalPolynomial v) {
    Trim(u);
    Trim(v);
    RationalPolynomial quotient, remainder;
    while (!v.empty()) {
        Divide(u, v, quotient, remainder);
        u = std::move(v);
        v = std::move(remainder);
    }
    if (!u.empty()) {
        const mpq_class lead = u.back();
        for (mpq_class& c : u) c /= lead;
    }
    return u;
}

inline RationalPolynomial Derivative(const RationalPolynomial& p) {
    RationalPolynomial d;
    for (std::size_t i = 1; i < p.size(); ++i) d.push_back(p[i] * static_cast<unsigned long>(i));
    return d;
}

inline int SignAt(const RationalPolynomial& p, const mpq_class& x) {
    mpq_class value = 0;
    for (std::size_t i = p.size(); i-- > 0;) value = value * x + p[i];
    return sgn(value);
}

// Sturm's sequence of a square-free polynomial of positive degree.
class Sturm {
public:
    explicit Sturm(const RationalPolynomial& squareFree) {
        chain_.push_back(squareFree);
        chain_.push_back(Derivative(squareFree));
        RationalPolynomial quotient, remainder;
        while (Degree(chain_.back()) > 0) {
            Divide(chain_[chain_.size() - 2], chain_.back(), quotient, remainder);
            if (remainder.empty()) break;
            for (mpq_class& c : remainder) c = -c;
            chain_.push_back(std::move(remainder));
        }
    }

    // The number of distinct real roots <= x (a root at x counts).
    int RootsUpTo(const mpq_class& x) const { return Changes(-1, nullptr) - Changes(0, &x); }
    // The number of distinct real roots.
    int RealRoots() const { return Changes(-1, nullptr) - Changes(1, nullptr); }

private:
    // Sign changes along the chain at x, or at -infinity (end -1) or +infinity (end 1).
    int Changes(int end, const mpq_class* x) const {
        int changes = 0, last = 0;
        for (const RationalPolynomial& p : chain_) {
            int s;
            if (x) {
                s = SignAt(p, *x);
            } else {
                s = sgn(p.back());
                if (end < 0 && Degree(p) % 2 == 1) s = -s;
            }
            if (s == 0) continue;
            if (last != 0 && s != last) ++changes;
            last = s;
        }
        return changes;
    }

    std::vector<RationalPolynomial> chain_;
};

// What the verdict must be, from the reduced G = G / gcd(F, G).
struct ExpectedRoots {
    bool undefined = false;          // G is zero
    int degree = 0;                  // of the reduced G (0 when F is zero: nothing is left of G)
    int distinctReal = 0;            // its distinct real roots
    int distinctComplexPairs = 0;    // its distinct pairs of complex roots
    int inside = 0;                  // its distinct real roots in [lo, hi]
};

inline ExpectedRoots Expect(const RationalPolynomial& F, const RationalPolynomial& G, const mpq_class& lo,
                            const mpq_class& hi) {
    ExpectedRoots out;
    if (G.empty()) {
        out.undefined = true;
        return out;
    }
    if (F.empty()) return out;  // 0 / G reduces to 0 / 1
    RationalPolynomial reduced, remainder;
    Divide(G, Gcd(F, G), reduced, remainder);
    out.degree = Degree(reduced);
    if (out.degree < 1) return out;
    RationalPolynomial squareFree;
    Divide(reduced, Gcd(reduced, Derivative(reduced)), squareFree, remainder);
    const Sturm sturm(squareFree);
    out.distinctReal = sturm.RealRoots();
    out.distinctComplexPairs = (Degree(squareFree) - out.distinctReal) / 2;
    out.inside = sturm.RootsUpTo(hi) - sturm.RootsUpTo(lo) + (SignAt(squareFree, lo) == 0 ? 1 : 0);
    return out;
}

}  // namespace simps::test
