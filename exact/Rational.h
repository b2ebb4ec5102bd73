#pragma once
// Exact rationals, always in lowest terms with a positive denominator.
//
// Why not Boost's cpp_rational: it reduces every result with a binary gcd,
// whose cost grows with the square of the larger operand even when the other
// is a few bits long. Our values mix both: the inputs' exponents put
// numerators of tens of thousands of bits over denominators like 3 or a
// leading coefficient's 64-bit odd part, and one such sum cost milliseconds.
// Reducing the larger operand modulo the smaller first makes that case linear,
// and the values (and so every answer) stay what they were.

#include <boost/multiprecision/cpp_int.hpp>

#include <compare>
#include <concepts>
#include <utility>

namespace simps::exact {

using Integer = boost::multiprecision::cpp_int;

class Rational {
public:
    Rational() = default;
    template <std::integral T>
    Rational(T integer) : numerator_(integer) {}  // NOLINT: integers are rational
    explicit Rational(Integer integer) : numerator_(std::move(integer)) {}
    // Precondition: denominator != 0.
    Rational(Integer numerator, Integer denominator);
    // The double's value, exactly. Precondition: finite.
    explicit Rational(double value);

    const Integer& Numerator() const { return numerator_; }
    const Integer& Denominator() const { return denominator_; }
    int sign() const { return numerator_.sign(); }

    Rational operator-() const;
    Rational& operator+=(const Rational& y);
    Rational& operator-=(const Rational& y);
    Rational& operator*=(const Rational& y);
    Rational& operator/=(const Rational& y);  // precondition: y != 0

    friend Rational operator+(Rational x, const Rational& y) { return x += y; }
    friend Rational operator-(Rational x, const Rational& y) { return x -= y; }
    friend Rational operator*(Rational x, const Rational& y) { return x *= y; }
    friend Rational operator/(Rational x, const Rational& y) { return x /= y; }
    friend bool operator==(const Rational& x, const Rational& y) {
        return x.numerator_ == y.numerator_ && x.denominator_ == y.denominator_;
    }
    friend std::strong_ordering operator<=>(const Rational& x, const Rational& y);

private:
    void Reduce();
    Integer numerator_ = 0, denominator_ = 1;
};

// gcd(a, b) for a, b >= 0, the larger first reduced modulo the smaller.
Integer GreatestCommonDivisor(Integer a, Integer b);

}  // namespace simps::exact
