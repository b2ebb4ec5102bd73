#include "exact/Decimal.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace simps::exact {

namespace mp = boost::multiprecision;

namespace {

// num / den to `digits` significant digits (num, den nonzero integers).
Decimal QuotientToDecimal(Integer num, Integer den, int digits, bool* exact) {
    if (exact) *exact = true;
    if (num == 0) return Decimal{};
    Decimal d;
    d.negative = (num < 0) != (den < 0);
    num = mp::abs(num);
    den = mp::abs(den);
    // E with 10^(E-1) <= value < 10^E, from the binary estimate on.
    long E = static_cast<long>(std::floor((static_cast<double>(mp::msb(num)) - static_cast<double>(mp::msb(den))) *
                                          0.30102999566398119521)) +
             1;
    const Integer low = PowerOfTen(digits - 1), high = PowerOfTen(digits);
    Integer quotient, remainder, divisor;
    for (;;) {
        Integer n = num;
        divisor = den;
        const long shift = digits - E;
        if (shift >= 0) {
            n *= PowerOfTen(shift);
        } else {
            divisor *= PowerOfTen(-shift);
        }
        mp::divide_qr(n, divisor, quotient, remainder);
        if (quotient >= high) {
            ++E;
        } else if (quotient < low) {
            --E;
        } else {
            break;
        }
    }
    if (remainder != 0) {
        if (exact) *exact = false;
        if (2 * remainder >= divisor) ++quotient;
        if (quotient == high) quotient /= 10, ++E;
    }
    std::string s = quotient.str();
    while (!s.empty() && s.back() == '0') s.pop_back();
    d.digits = s;
    d.exponent = static_cast<std::int32_t>(E);
    return d;
}

// The decimal's digits as an integer, with the power of ten they are worth.
long Power(const Decimal& d) { return static_cast<long>(d.exponent) - static_cast<long>(d.digits.size()); }

}  // namespace

Decimal Decimal::Rounded(int count) const {
    if (count < 1) count = 1;
    if (static_cast<int>(digits.size()) <= count) return *this;
    Decimal d = *this;
    const bool up = digits[static_cast<std::size_t>(count)] >= '5';
    d.digits.resize(static_cast<std::size_t>(count));
    if (up) {
        int i = count - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') --i;
        if (i < 0) {
            d.digits = "1";
            ++d.exponent;
        } else {
            ++d.digits[static_cast<std::size_t>(i)];
            d.digits.resize(static_cast<std::size_t>(i + 1));
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

ScaledInteger Decimal::ToScaledInteger(int count) const {
    ScaledInteger out;
    if (IsZero()) return out;
    const std::size_t kept = std::min(digits.size(), static_cast<std::size_t>(std::clamp(count, 1, 19)));
    for (std::size_t i = 0; i < kept; ++i) out.significand = out.significand * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    if (kept < digits.size() && digits[kept] >= '5') ++out.significand;
    out.negative = negative;
    out.power = static_cast<std::int64_t>(exponent) - static_cast<std::int64_t>(kept);
    return out;
}

double Decimal::ToDouble() const {
    if (digits.empty()) return 0;
    // digits * 10^power as n * 2^shift, n with at least 66 bits and a sticky
    // bit for what a division left, then rounded once to a double's bits,
    // ties to even (no strtod: its code would be most of this module's share
    // of the web page).
    const long power = Power(*this);
    Integer n(digits);
    long shift = 0;
    if (power >= 0) {
        n *= PowerOfTen(power);
    } else {
        const Integer divisor = PowerOfTen(-power);
        shift = std::min(0L, static_cast<long>(mp::msb(n)) - static_cast<long>(mp::msb(divisor)) - 66);
        n <<= -shift;
        Integer quotient, remainder;
        mp::divide_qr(n, divisor, quotient, remainder);
        n = quotient;
        if (remainder != 0) n |= 1;
    }
    // Fewer bits below 2^-1022, where doubles are subnormal: their last is 2^-1074.
    const long excess = std::max(static_cast<long>(mp::msb(n)) + 1 - 53, -1074 - shift);
    if (excess > 0) {
        Integer low = 1, half = 1;
        low <<= excess;
        low -= 1;
        low &= n;  // the bits rounded off
        half <<= excess - 1;
        n >>= excess;
        shift += excess;
        if (low > half || (low == half && mp::bit_test(n, 0))) ++n;
    }
    const double m = n.convert_to<double>();
    return std::ldexp(negative ? -m : m, static_cast<int>(std::clamp(shift, -100000L, 100000L)));
}

Integer PowerOfTen(long n) { return mp::pow(Integer(10), static_cast<unsigned>(n)); }

Decimal ToDecimal(const Rational& value, int digits, bool* exact) {
    return QuotientToDecimal(value.Numerator(), value.Denominator(), digits, exact);
}

Decimal ToDecimal(const Ratio& value, int digits, bool* exact) {
    // m1 2^e1 / (m2 2^e2): the power of two goes to whichever side keeps it an integer.
    Integer num = value.numerator.Mantissa(), den = value.denominator.Mantissa();
    const long e = value.numerator.Exponent() - value.denominator.Exponent();
    if (e >= 0) {
        num <<= e;
    } else {
        den <<= -e;
    }
    return QuotientToDecimal(num, den, digits, exact);
}

Decimal ScientificToDecimal(std::string_view text, int digits) {
    Decimal d;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') d.negative = true, ++i;
    std::string all;  // every digit of the significand, the point skipped
    for (; i < text.size() && text[i] != 'e'; ++i)
        if (text[i] >= '0' && text[i] <= '9') all += text[i];
    long exponent = 0;
    if (i < text.size()) {
        bool negativeExponent = false;
        if (++i < text.size() && (text[i] == '-' || text[i] == '+')) negativeExponent = text[i++] == '-';
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) exponent = exponent * 10 + (text[i] - '0');
        if (negativeExponent) exponent = -exponent;
    }
    const std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) return Decimal{};
    // d1.d2 d3 ... * 10^exponent = 0.d1 d2 ... * 10^(exponent + 1)
    exponent -= static_cast<long>(first);
    all.erase(0, first);
    while (!all.empty() && all.back() == '0') all.pop_back();
    d.digits = all;
    d.exponent = static_cast<std::int32_t>(exponent + 1);
    return d.Rounded(digits);
}

Rational ToRational(const Decimal& value) {
    if (value.IsZero()) return Rational(0);
    Rational r{Integer(value.digits)};
    const long shift = Power(value);
    if (shift >= 0) {
        r *= Rational(PowerOfTen(shift));
    } else {
        r /= Rational(PowerOfTen(-shift));
    }
    return value.negative ? Rational(-r) : r;
}

Dyadic NearestDyadic(const Decimal& value) {
    const long power = Power(value);
    Integer digits(value.digits);
    if (value.negative) digits = -digits;
    const Integer ten = PowerOfTen(power >= 0 ? power : -power);
    if (power >= 0) return Dyadic(Integer(digits * ten), 0);
    // digits / 10^-power with 80 bits more than the quotient's integer part holds.
    const long shift = static_cast<long>(mp::msb(ten)) + 80;
    return Dyadic(Integer((digits << shift) / ten), -shift);
}

}  // namespace simps::exact
