#pragma once
// Extended number to general-format text: at most 15 significant digits, no
// trailing zeros, plain notation for magnitudes (after rounding) from 0.0001 up
// to but not including 1e15, scientific notation otherwise.

#include <cstdint>
#include <string>

#include "numeric/Extended.h"

namespace simps {

// The significant digits and decimal exponent of a value: for finite nonzero
// values the magnitude is 0.d1 d2 ... dn * 10^E.
struct DecimalForm {
    static constexpr std::int16_t kInfinity = 32767;
    static constexpr std::int16_t kNaN = -32768;

    std::int16_t E = 0;     // kInfinity / kNaN for the special encodings; 0 for zero
    bool negative = false;  // false for zero, subnormals and NaNs
    char digits[19] = {};   // NUL-terminated; at most P digits, no leading or trailing '0'
};

// P digits, 2 <= P <= 18; any other P raises ERangeError.
DecimalForm ToDecimalForm(Extended value, int P);

// The text with P = 15 and the decimal separator in force; at most 23 characters.
std::string FormatGeneral(Extended value);

// The same layout with `digits` significant digits, 2 to 18 (any other count
// raises ERangeError): plain notation still from 0.0001 up to but not
// including 1e15. At most 26 characters. FormatGeneral(v) is FormatGeneral(v, 15).
std::string FormatGeneral(Extended value, int digits);

}  // namespace simps
