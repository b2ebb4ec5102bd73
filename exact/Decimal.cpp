#include <algorithm>
#include <cmath>
#include <string>

#include "exact/Solve.h"
#include "exact/Polynomial.h"

namespace simps::exact {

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

double Decimal::ToDouble() const {
    if (digits.empty()) return 0;
    // digits * 10^power as n * 2^shift, n with at least 66 bits and a sticky
    // bit for what a division left, then rounded once to a double's bits,
    // ties to even (no strtod: its code would be most of this module's share
    // of the web page).
    namespace mp = boost::multiprecision;
    const long power = static_cast<long>(exponent) - static_cast<long>(digits.size());
    Integer n(digits);
    long shift = 0;
    if (power >= 0) {
        n *= mp::pow(Integer(10), static_cast<unsigned>(power));
    } else {
        const Integer divisor = mp::pow(Integer(10), static_cast<unsigned>(-power));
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

}  // namespace simps::exact
