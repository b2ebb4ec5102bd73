/*
 * Does exact arithmetic on numbers of the form mantissa times a power of two, and on polynomials
 * up to degree 3 with such coefficients. Sums, products, shifts and discriminants therefore carry
 * no rounding. On top of these, a Sturm chain built once in the constructor counts real roots by
 * comparing sign changes at two places. A separate test reduces two polynomials modulo large
 * primes and runs Euclid's algorithm in machine words to prove they share no factor.
 */
#include "exact/Dyadic.h"

#include <utility>

namespace simps::exact {

namespace mp = boost::multiprecision;

// The significand is a 64-bit integer, its top bit worth 2^0, hence the extra -63: 1.0 is 2^63
// with biased exponent 16383, giving 2^63 * 2^-63. A biased exponent of 0 has the same scale as 1.
Dyadic Dyadic::From(const Binary80& value) {
    const int biased = value.biasedExponent == 0 ? 1 : value.biasedExponent;
    Integer m(value.significand);
    if (value.sign) m = -m;
    return Dyadic(std::move(m), biased - 16383 - 63);
}

// Makes the mantissa odd, so equal values get one representation: 12 * 2^0 becomes 3 * 2^2. Zero
// is settled first because lsb needs a set bit.
void Dyadic::Normalize() {
    if (mantissa_ == 0) {
        exponent_ = 0;
        return;
    }
    const long zeros = static_cast<long>(mp::lsb(mp::abs(mantissa_)));
    if (zeros > 0) {
        mantissa_ >>= zeros;
        exponent_ += zeros;
    }
}

// Floor of log2 |value|, for nonzero values only: 5 * 2^-1 = 2.5 gives 2 - 1 = 1.
long Dyadic::Log2() const { return static_cast<long>(mp::msb(mp::abs(mantissa_))) + exponent_; }

Rational Dyadic::ToRational() const {
    if (exponent_ >= 0) return Rational(Integer(mantissa_ << exponent_));
    return Rational(mantissa_, Integer(1) << -exponent_);
}

Dyadic operator+(const Dyadic& x, const Dyadic& y) {
    if (x.IsZero()) return y;
    if (y.IsZero()) return x;
    // Aligns to the smaller exponent, so the shift is to the left and drops no bits: 3 * 2^2 + 1
    // becomes 12 + 1.
    if (x.exponent_ >= y.exponent_) return Dyadic(Integer((x.mantissa_ << (x.exponent_ - y.exponent_)) + y.mantissa_), y.exponent_);
    return Dyadic(Integer(x.mantissa_ + (y.mantissa_ << (y.exponent_ - x.exponent_))), x.exponent_);
}

Dyadic operator-(const Dyadic& x, const Dyadic& y) { return x + -y; }

Dyadic operator*(const Dyadic& x, const Dyadic& y) {
    return Dyadic(Integer(x.mantissa_ * y.mantissa_), x.exponent_ + y.exponent_);
}

int DyadicPolynomial::Degree() const {
    for (int i = 3; i >= 0; --i)
        if (!c_[static_cast<std::size_t>(i)].IsZero()) return i;
    return -1;
}

Dyadic DyadicPolynomial::operator()(const Dyadic& x) const {
    Dyadic value;
    for (int i = 3; i >= 0; --i) value = value * x + c_[static_cast<std::size_t>(i)];
    return value;
}

// Coefficients of p(x + shift) by repeated synthetic division; pass k settles coefficient k. For
// x^2 and shift 3, the first pass leaves 9 + 3x + x^2, the second 9 + 6x + x^2.
DyadicPolynomial DyadicPolynomial::Shifted(const Dyadic& shift) const {
    std::array<Dyadic, 4> c = c_;
    for (int k = 0; k < 3; ++k)
        for (int i = 3; i > k; --i) c[static_cast<std::size_t>(i - 1)] = c[static_cast<std::size_t>(i - 1)] + shift * c[static_cast<std::size_t>(i)];
    return DyadicPolynomial(c);
}

// Coefficients of p(k x): the one of x^i is multiplied by k^i.
DyadicPolynomial DyadicPolynomial::Stretched(const Dyadic& k) const {
    std::array<Dyadic, 4> c = c_;
    Dyadic power(1);
    for (auto& coefficient : c) {
        coefficient = coefficient * power;
        power = power * k;
    }
    return DyadicPolynomial(c);
}

DyadicPolynomial DyadicPolynomial::Times(const Dyadic& k) const {
    std::array<Dyadic, 4> c = c_;
    for (auto& coefficient : c) coefficient = coefficient * k;
    return DyadicPolynomial(c);
}

Polynomial DyadicPolynomial::ToPolynomial() const {
    return Polynomial::Cubic(c_[3].ToRational(), c_[2].ToRational(), c_[1].ToRational(), c_[0].ToRational());
}

Dyadic Discriminant(const DyadicPolynomial& g) {
    // With a = 0 the cubic formula would give the quadratic's discriminant times an extra b^2.
    if (g.Degree() == 2) return g[1] * g[1] - Dyadic(4) * g[2] * g[0];
    const Dyadic &a = g[3], &b = g[2], &c = g[1], &d = g[0];
    return Dyadic(18) * a * b * c * d - Dyadic(4) * b * b * b * d + b * b * c * c - Dyadic(4) * a * c * c * c -
           Dyadic(27) * a * a * d * d;
}

namespace {

// A positive multiple of the remainder of u divided by v (deg v >= 0): u
// times lead(v)^k less a multiple of v, negated when lead(v)^k < 0.
DyadicPolynomial PositiveRemainder(DyadicPolynomial u, const DyadicPolynomial& v) {
    const int n = v.Degree();
    const Dyadic& lead = v[n];
    int steps = 0;
    for (int k = u.Degree() - n; k >= 0; --k, ++steps) {
        // A copy, since the scaling below overwrites this coefficient while the subtraction still
        // needs its old value.
        const Dyadic top = u[n + k];
        for (int i = 0; i <= 3; ++i) u[i] = lead * u[i];
        for (int i = 0; i <= n; ++i) u[i + k] = u[i + k] - top * v[i];
    }
    if (lead.Sign() < 0 && steps % 2 == 1) u = u.Times(Dyadic(-1));
    return u;
}

}  // namespace

// Each later member is the negated remainder of the two before it. Scaling by positive factors
// keeps the signs, which are what gets counted, and avoids division.
DyadicSturm::DyadicSturm(const DyadicPolynomial& squareFree) {
    chain_.push_back(squareFree);
    DyadicPolynomial derivative;
    for (int i = 1; i <= 3; ++i) derivative[i - 1] = Dyadic(i) * squareFree[i];
    chain_.push_back(derivative);
    while (chain_.back().Degree() > 0) {
        const DyadicPolynomial remainder = PositiveRemainder(chain_[chain_.size() - 2], chain_.back());
        if (remainder.Degree() < 0) break;
        chain_.push_back(remainder.Times(Dyadic(-1)));
    }
}

int DyadicSturm::SignChangesAt(const Dyadic& x) const {
    return SignChanges(chain_, [&x](const DyadicPolynomial& p) { return p(x).Sign(); });
}

// Far to the left the leading term decides the sign, and an odd degree flips it.
int DyadicSturm::SignChangesAtMinusInfinity() const {
    return SignChanges(chain_, [](const DyadicPolynomial& p) {
        const int n = p.Degree();
        return n < 0 ? 0 : p[n].Sign() * (n % 2 == 0 ? 1 : -1);
    });
}

// Sturm's theorem, counting distinct real roots. For x^2 - 1 the chain is x^2 - 1, 2x, 4: signs +,
// -, + at minus infinity and +, +, + at 2 give 2 - 0 = 2 roots.
int DyadicSturm::RootsUpTo(const Dyadic& x) const { return SignChangesAtMinusInfinity() - SignChangesAt(x); }

namespace {

using Word = std::uint64_t;

// The product is widened to 128 bits because p can lie just below 2^64.
Word MulMod(Word x, Word y, Word p) { return static_cast<Word>(static_cast<unsigned __int128>(x) * y % p); }

Word PowMod(Word base, Word n, Word p) {
    Word result = 1;
    for (; n; n >>= 1, base = MulMod(base, base, p))
        if (n & 1) result = MulMod(result, base, p);
    return result;
}

// Fermat's little theorem: p must be prime and x nonzero modulo p.
Word Inverse(Word x, Word p) { return PowMod(x, p - 2, p); }

Word Residue(const Dyadic& x, Word p) {
    Integer m = x.Mantissa() % p;
    // The remainder takes the sign of the mantissa, so a negative one is moved into [0, p).
    if (m < 0) m += p;
    const Word r = static_cast<Word>(m);
    // A negative exponent becomes powers of the inverse of 2, which exists as p is odd: modulo 7,
    // 3 * 2^-1 is 3 * 4 = 5.
    const Word two = x.Exponent() >= 0 ? 2 : Inverse(2, p);
    const long e = x.Exponent() >= 0 ? x.Exponent() : -x.Exponent();
    return MulMod(r, PowMod(two, static_cast<Word>(e), p), p);
}

// Coefficients from x^0 up, trailing zeros dropped.
using ModPoly = std::vector<Word>;

void Trim(ModPoly& u) {
    while (!u.empty() && u.back() == 0) u.pop_back();
}

// The degree of gcd(u, v) over the integers modulo p; u, v nonzero.
int GcdDegree(ModPoly u, ModPoly v, Word p) {
    while (!v.empty()) {
        // u := u mod v
        const Word inverse = Inverse(v.back(), p);
        // Each pass cancels u's leading coefficient, so Trim shortens u until it is the remainder.
        // Trimmed inputs keep v.back() invertible.
        while (u.size() >= v.size()) {
            const Word factor = MulMod(u.back(), inverse, p);
            const std::size_t shift = u.size() - v.size();
            for (std::size_t i = 0; i < v.size(); ++i) {
                const Word t = MulMod(factor, v[i], p);
                // Subtraction modulo p; when u < t the sum u + (p - t) stays below p and so fits a
                // word.
                u[shift + i] = u[shift + i] >= t ? u[shift + i] - t : u[shift + i] + (p - t);
            }
            Trim(u);
            if (u.empty()) break;
        }
        std::swap(u, v);
    }
    return static_cast<int>(u.size()) - 1;
}

}  // namespace

// True from a prime is a proof: while both degrees survive reduction, a common factor would
// survive too. False only means that no prime settled it.
bool CoprimeModuloPrime(const DyadicPolynomial& F, const DyadicPolynomial& G) {
    // Primes just below 2^61, 2^62, 2^63, 2^64.
    constexpr Word kPrimes[] = {2305843009213693951ull, 4611686018427387847ull, 9223372036854775783ull,
                                18446744073709551557ull};
    const int degreeF = F.Degree(), degreeG = G.Degree();
    if (degreeF <= 0 || degreeG <= 0) return true;
    for (Word p : kPrimes) {
        ModPoly f, g;
        for (int i = 0; i <= degreeF; ++i) f.push_back(Residue(F[i], p));
        for (int i = 0; i <= degreeG; ++i) g.push_back(Residue(G[i], p));
        if (f.back() == 0 || g.back() == 0) continue;  // a degree drops: this prime says nothing
        // A factor common modulo p alone (p divides the resultant, as 2^61 - 1
        // divides a significand of all ones) says nothing either.
        if (GcdDegree(f, g, p) == 0) return true;
    }
    return false;
}

}  // namespace simps::exact
