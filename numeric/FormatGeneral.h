#pragma once
// Extended number to general-format text: at most 15 significant digits, no
// trailing zeros, plain notation for magnitudes (after rounding) from 0.0001 up
// to but not including 1e15, scientific notation otherwise.

#include <cstdint>
#include <string>
#include <string_view>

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

// The significant digits of the text FormatGeneral writes.
constexpr int kGeneralDigits = 15;

// The text with P = 15 and the decimal separator in force; at most 23 characters.
std::string FormatGeneral(Extended value);

// The same layout with `digits` significant digits, 2 to 18 (any other count
// raises ERangeError): plain notation still from 0.0001 up to but not
// including 1e15. FormatGeneral(v) is FormatGeneral(v, kGeneralDigits).
std::string FormatGeneral(Extended value, int digits);

// The general format's layout of 0.digits * 10^E (digits without leading or
// trailing '0'; none for zero) with the decimal separator in force: plain
// notation for -3 <= E <= 15, scientific otherwise. FormatGeneral is this
// layout of the decimal form; other numbers with more digits take it too.
std::string LayOutGeneral(bool negative, std::string_view digits, int E);

}  // namespace simps
