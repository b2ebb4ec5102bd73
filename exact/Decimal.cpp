#include <cstdlib>
#include <string>

#include "exact/Exact.h"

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
    // The digits as an integer and a power of ten: no decimal point, so the
    // C library's locale does not matter.
    const long long power = static_cast<long long>(exponent) - static_cast<long long>(digits.size());
    const std::string text = (negative ? "-" : "") + digits + "e" + std::to_string(power);
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace simps::exact
