#include "exact/Rational.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace simps::exact {

namespace mp = boost::multiprecision;

Integer GreatestCommonDivisor(Integer a, Integer b) {
    if (a == 0) return b;
    if (b == 0) return a;
    // The common power of two, then odd parts only.
    const unsigned za = mp::lsb(a), zb = mp::lsb(b);
    a >>= za;
    b >>= zb;
    const unsigned twos = std::min(za, zb);
    for (;;) {
        if (a < b) std::swap(a, b);
        if (b == 1) return Integer(1) << twos;
        // While one is much the longer, Euclid's division steps bring it down
        // to the other's size in time linear in its length; Boost's binary gcd
        // takes over once the two are of a size, where it does well.
        if (mp::msb(a) < mp::msb(b) + 64) return mp::gcd(a, b) << twos;
        a %= b;
        if (a == 0) return b << twos;
        a >>= mp::lsb(a);
    }
}

Rational::Rational(Integer numerator, Integer denominator)
    : numerator_(std::move(numerator)), denominator_(std::move(denominator)) {
    if (denominator_.sign() < 0) {
        numerator_ = -numerator_;
        denominator_ = -denominator_;
    }
    Reduce();
}

Rational::Rational(double value) {
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);
    // 53 bits of the fraction as an integer, times 2^(exponent - 53).
    numerator_ = Integer(static_cast<std::int64_t>(std::ldexp(fraction, 53)));
    exponent -= 53;
    if (exponent >= 0) {
        numerator_ <<= exponent;
    } else {
        denominator_ = Integer(1) << -exponent;
        Reduce();
    }
}

void Rational::Reduce() {
    if (numerator_ == 0) {
        denominator_ = 1;
        return;
    }
    if (denominator_ == 1) return;
    const Integer g = GreatestCommonDivisor(mp::abs(numerator_), denominator_);
    if (g != 1) {
        numerator_ /= g;
        denominator_ /= g;
    }
}

Rational Rational::operator-() const {
    Rational r = *this;
    r.numerator_ = -r.numerator_;
    return r;
}

Rational& Rational::operator+=(const Rational& y) {
    if (denominator_ == y.denominator_) {
        numerator_ += y.numerator_;
    } else {
        numerator_ = numerator_ * y.denominator_ + y.numerator_ * denominator_;
        denominator_ *= y.denominator_;
    }
    Reduce();
    return *this;
}

Rational& Rational::operator-=(const Rational& y) { return *this += -y; }

Rational& Rational::operator*=(const Rational& y) {
    numerator_ *= y.numerator_;
    denominator_ *= y.denominator_;
    Reduce();
    return *this;
}

Rational& Rational::operator/=(const Rational& y) {
    numerator_ *= y.denominator_;
    denominator_ *= y.numerator_;
    if (denominator_.sign() < 0) {
        numerator_ = -numerator_;
        denominator_ = -denominator_;
    }
    Reduce();
    return *this;
}

std::strong_ordering operator<=>(const Rational& x, const Rational& y) {
    if (x.denominator_ == y.denominator_) return x.numerator_.compare(y.numerator_) <=> 0;
    return Integer(x.numerator_ * y.denominator_).compare(Integer(y.numerator_ * x.denominator_)) <=> 0;
}

}  // namespace simps::exact
