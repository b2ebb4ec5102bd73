#pragma once
// The syntax of a decimal number text, without its value.

#include <cstdint>
#include <string_view>

namespace simps {

// What the syntax leaves for the value stage. `integerDigits` and
// `fractionDigits` are views into the scanned text (digits only, either may be
// empty); `exponent` is the text's exponent x, |x| <= 4999.
struct ScannedNumber {
    bool valid = false;
    bool negative = false;
    std::string_view integerDigits;
    std::string_view fractionDigits;
    std::int32_t exponent = 0;
};

// Reads `text` against the number syntax with `separator` as the decimal
// separator: blanks (space only); an optional sign; digits, optionally the
// separator and digits, not nothing at all; optionally "E" or "e", an optional
// sign and exponent digits, read one at a time and no further than the digit
// that brings the exponent to 500 or more; blanks; end of text.
// `valid` is false when anything is left over. Reads only within `text`.
ScannedNumber ScanNumber(std::string_view text, char separator) noexcept;

}  // namespace simps
