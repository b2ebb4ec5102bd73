/*
 * Does exact arithmetic on polynomials over the rationals and counts real roots with it. Results
 * pass through the vector constructor, which trims zero leading coefficients, so division, the gcd
 * and the Sturm chain can rely on Degree() and Leading(). Division drives both the gcd and the
 * chain. The chain is built once, in its constructor, and afterwards only read: a root count is
 * the difference of two sign-change counts along it.
 */
#include "exact/Polynomial.h"

#include <utility>

namespace simps::exact {

Rational ToRational(const Binary80& value) {
    if (value.significand == 0) return Rational(0);
    // Subnormals, stored with exponent 0, have the same scale as biased exponent 1.
    const int biased = value.biasedExponent == 0 ? 1 : value.biasedExponent;
    // The significand counts as an integer, hence the further 63: biased 16383 with significand
    // 2^63 gives exponent -63 and the value 2^63 / 2^63 = 1.
    const int exponent = biased - 16383 - 63;
    Integer magnitude(value.significand);
    Rational result;
    if (exponent >= 0) {
        result = Rational(magnitude << exponent);
    } else {
        result = Rational(magnitude, Integer(1) << -exponent);
    }
    return value.sign ? Rational(-result) : result;
}

int Sign(const Rational& value) { return value.sign(); }

Polynomial::Polynomial(std::vector<Rational> coefficients) : coefficients_(std::move(coefficients)) { Trim(); }

Polynomial Polynomial::Cubic(const Rational& c3, const Rational& c2, const Rational& c1, const Rational& c0) {
    return Polynomial({c0, c1, c2, c3});
}

Polynomial Polynomial::Constant(const Rational& c) { return Polynomial({c}); }

Polynomial Polynomial::Linear(const Rational& root) { return Polynomial({-root, Rational(1)}); }

void Polynomial::Trim() {
    while (!coefficients_.empty() && coefficients_.back() == 0) coefficients_.pop_back();
}

Rational Polynomial::operator[](int i) const {
    if (i < 0 || i >= static_cast<int>(coefficients_.size())) return Rational(0);
    return coefficients_[static_cast<std::size_t>(i)];
}

Rational Polynomial::operator()(const Rational& x) const {
    Rational value = 0;
    for (auto it = coefficients_.rbegin(); it != coefficients_.rend(); ++it) value = value * x + *it;
    return value;
}

Polynomial Polynomial::Derivative() const {
    std::vector<Rational> c;
    for (std::size_t i = 1; i < coefficients_.size(); ++i) c.push_back(coefficients_[i] * static_cast<int>(i));
    return Polynomial(std::move(c));
}

Polynomial Polynomial::Shifted(const Rational& shift) const {
    // Repeated synthetic division by (x - shift) gives the Taylor coefficients at shift.
    std::vector<Rational> c = coefficients_;
    // For x^2 and shift 1, {0, 0, 1} becomes {1, 1, 1} and then {1, 2, 1}, which is (x + 1)^2. The
    // test k + 1 < n also holds for the zero polynomial, where an unsigned n - 1 would wrap.
    const std::size_t n = c.size();
    for (std::size_t k = 0; k + 1 < n; ++k)
        for (std::size_t i = n - 1; i > k; --i) c[i - 1] += shift * c[i];
    return Polynomial(std::move(c));
}

Polynomial Polynomial::Reflected() const {
    std::vector<Rational> c = coefficients_;
    for (std::size_t i = 1; i < c.size(); i += 2) c[i] = -c[i];
    return Polynomial(std::move(c));
}

Polynomial Polynomial::Monic() const {
    // Zero has no leading coefficient to read or divide by.
    if (IsZero()) return *this;
    const Rational lead = Leading();
    std::vector<Rational> c = coefficients_;
    for (auto& x : c) x /= lead;
    return Polynomial(std::move(c));
}

bool Polynomial::IsEven() const {
    for (std::size_t i = 1; i < coefficients_.size(); i += 2)
        if (coefficients_[i] != 0) return false;
    return true;
}

bool Polynomial::IsOdd() const {
    for (std::size_t i = 0; i < coefficients_.size(); i += 2)
        if (coefficients_[i] != 0) return false;
    return true;
}

Polynomial operator+(const Polynomial& u, const Polynomial& v) {
    // Two zero polynomials give n = 0 and an empty sum.
    const int n = std::max(u.Degree(), v.Degree()) + 1;
    std::vector<Rational> c(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) c[static_cast<std::size_t>(i)] = u[i] + v[i];
    return Polynomial(std::move(c));
}

Polynomial operator-(const Polynomial& u, const Polynomial& v) { return u + Rational(-1) * v; }

Polynomial operator*(const Polynomial& u, const Polynomial& v) {
    // Degree -1 would spoil the size below: for two zeros it would be -1, converted to a huge
    // unsigned number.
    if (u.IsZero() || v.IsZero()) return Polynomial();
    std::vector<Rational> c(static_cast<std::size_t>(u.Degree() + v.Degree() + 1));
    for (int i = 0; i <= u.Degree(); ++i)
        for (int j = 0; j <= v.Degree(); ++j) c[static_cast<std::size_t>(i + j)] += u[i] * v[j];
    return Polynomial(std::move(c));
}

Polynomial operator*(const Rational& k, const Polynomial& v) {
    std::vector<Rational> c = v.coefficients_;
    for (auto& x : c) x *= k;
    return Polynomial(std::move(c));
}

// Long division from the top: step k cancels the coefficient of x^(k + dv). Both outputs are
// assigned last, from local vectors, so either may be the same object as u or v.
void Polynomial::Divide(const Polynomial& u, const Polynomial& v, Polynomial& quotient, Polynomial& remainder) {
    std::vector<Rational> r = u.coefficients_;
    const int dv = v.Degree();
    const int dq = u.Degree() - dv;
    std::vector<Rational> q(dq >= 0 ? static_cast<std::size_t>(dq + 1) : 0);
    for (int k = dq; k >= 0; --k) {
        const Rational factor = r[static_cast<std::size_t>(k + dv)] / v.Leading();
        q[static_cast<std::size_t>(k)] = factor;
        if (factor == 0) continue;
        for (int i = 0; i <= dv; ++i) r[static_cast<std::size_t>(k + i)] -= factor * v[i];
    }
    // The steps have zeroed everything from x^dv up. When dq < 0 no step ran, and u itself is the
    // remainder.
    if (dq >= 0) r.resize(static_cast<std::size_t>(dv));
    quotient = Polynomial(std::move(q));
    remainder = Polynomial(std::move(r));
}

Polynomial Polynomial::Gcd(Polynomial u, Polynomial v) {
    // Euclid with monic remainders, which keeps the rationals small.
    u = u.Monic();
    v = v.Monic();
    // The remainder's degree falls each round, so this ends. For x^2 - 1 and x^2 - 2x + 1 the
    // first remainder, 2x - 2, becomes x - 1, which divides evenly and is the gcd.
    while (!v.IsZero()) {
        Polynomial quotient, remainder;
        Divide(u, v, quotient, remainder);
        u = std::move(v);
        v = remainder.Monic();
    }
    return u;
}

Rational Polynomial::Integral(const Rational& a, const Rational& b) const {
    // Horner on the antiderivative sum c_i x^(i+1) / (i+1).
    Rational atA = 0, atB = 0;
    // Multiplying after each addition gives c_i its power i + 1. For x over [0, 2], atB goes (0 +
    // 1/2) * 2 = 1, then (1 + 0) * 2 = 2.
    for (int i = Degree(); i >= 0; --i) {
        const Rational c = (*this)[i] / (i + 1);
        atA = (atA + c) * a;
        atB = (atB + c) * b;
    }
    return atB - atA;
}

SturmSequence::SturmSequence(const Polynomial& squareFree) {
    chain_.push_back(squareFree);
    chain_.push_back(squareFree.Derivative());
    while (chain_.back().Degree() > 0) {
        Polynomial quotient, remainder;
        Polynomial::Divide(chain_[chain_.size() - 2], chain_.back(), quotient, remainder);
        if (remainder.IsZero()) break;
        // The minus sign is what makes the count work: where an inner member vanishes, its
        // neighbours then have opposite signs, so skipping it leaves the number of changes intact.
        // For x^2 - 2 the chain is x^2 - 2, 2x, 2.
        chain_.push_back(Rational(-1) * remainder);
    }
}

namespace {

// The sign changes along the chain; `sign` gives each nonzero member's sign.
template <class SignOf>
int NonzeroSignChanges(const std::vector<Polynomial>& chain, SignOf sign) {
    // A constant's derivative puts a zero polynomial in the chain, and the callers' Leading() must
    // not be called on it.
    return SignChanges(chain, [&sign](const Polynomial& p) { return p.IsZero() ? 0 : sign(p); });
}

}  // namespace

int SturmSequence::SignChangesAt(const Rational& x) const {
    return NonzeroSignChanges(chain_, [&x](const Polynomial& p) { return Sign(p(x)); });
}

int SturmSequence::SignChangesAtMinusInfinity() const {
    return NonzeroSignChanges(chain_, [](const Polynomial& p) {
        // Far to the left an odd power is negative, so the leading sign flips for odd degrees.
        return Sign(p.Leading()) * (p.Degree() % 2 == 0 ? 1 : -1);
    });
}

int SturmSequence::SignChangesAtPlusInfinity() const {
    return NonzeroSignChanges(chain_, [](const Polynomial& p) { return Sign(p.Leading()); });
}

// At a root the first member is 0 and skipped, which gives the count found just right of it, so a
// root at x is included. For x^2 - 2 at 0 the signs -, 0, + make one change against two at minus
// infinity: one root.
int SturmSequence::RootsUpTo(const Rational& x) const { return SignChangesAtMinusInfinity() - SignChangesAt(x); }

int SturmSequence::RealRoots() const { return SignChangesAtMinusInfinity() - SignChangesAtPlusInfinity(); }

}  // namespace simps::exact
