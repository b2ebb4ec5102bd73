#include "numeric/ScanNumber.h"

namespace simps {

namespace {
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The exponent's digits are read up to the one that brings it to this or more:
// its integer cannot overflow however many digits follow, an exponent worth
// at most 4999 is read whole, and a larger one leaves digits that the syntax
// then refuses.
constexpr std::int32_t kExponentStop = 500;
}  // namespace

ScannedNumber ScanNumber(std::string_view text, char separator) noexcept {
    ScannedNumber out;
    const char* p = text.data();
    const char* const end = p + text.size();

    while (p != end && *p == ' ') ++p;
    if (p != end && (*p == '+' || *p == '-')) {
        out.negative = *p == '-';
        ++p;
    }

    const char* const integerBegin = p;
    while (p != end && IsDigit(*p)) ++p;
    out.integerDigits = std::string_view(integerBegin, static_cast<std::size_t>(p - integerBegin));

    bool hasSeparator = false;
    if (p != end && *p == separator) {
        hasSeparator = true;
        const char* const fractionBegin = ++p;
        while (p != end && IsDigit(*p)) ++p;
        out.fractionDigits = std::string_view(fractionBegin, static_cast<std::size_t>(p - fractionBegin));
    }
    if (out.integerDigits.empty() && !hasSeparator) return out;

    if (p != end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        std::int32_t x = 0;
        while (p != end && IsDigit(*p) && x < kExponentStop) {
            x = 10 * x + (*p - '0');
            ++p;
        }
        out.exponent = negativeExponent ? -x : x;
    }

    while (p != end && *p == ' ') ++p;
    out.valid = p == end;
    return out;
}

}  // namespace simps
