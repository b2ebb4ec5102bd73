#pragma once
// Decimal text to extended number.
//
// Syntax: blanks (the space character only); an optional sign; digits,
// optionally the decimal separator in force and more digits, not nothing at all;
// optionally "E" or "e", an optional sign and digits worth at most 4999; blanks.
// The value is a fixed sequence of extended operations (digit accumulation,
// ScaleByPowerOfTen by x - k), so each text gives the same bits everywhere.

#include <string_view>

#include "numeric/Extended.h"

namespace simps {

// Scans `text` (any bytes; a NUL or non-ASCII byte is an ordinary character
// the syntax rejects). On success writes `value` and returns true; on failure
// returns false and leaves `value` unspecified. Leaves the caller's control
// word in force with no exception flag set. Allocates nothing.
bool TryScanNumber(std::string_view text, Extended& value);

// The value of `text`, or raises EConvertError quoting the text unchanged
// ("Format result longer than 4096 characters" for a text of 4059 bytes or more).
Extended TextToNumber(std::string_view text);

}  // namespace simps
