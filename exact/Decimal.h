#pragma once
// Every conversion between decimals (Decimal, in exact/Solve.h) and the
// module's own numbers, in one place with Decimal's members: exact rationals
// and binary fractions to a number of significant digits, the scientific text
// of a multiprecision float, and back. Each rounding is to nearest, a tie away
// from zero, done once on exact integers.

#include <string_view>

#include "exact/Dyadic.h"

namespace simps::exact {

// 10^n, n >= 0.
Integer PowerOfTen(long n);

// `value` to `digits` (>= 1) significant digits; `exact` tells whether
// nothing was dropped.
Decimal ToDecimal(const Rational& value, int digits, bool* exact = nullptr);
Decimal ToDecimal(const Ratio& value, int digits, bool* exact = nullptr);

// A number written "-d.ddd...e+XX" (sign and exponent optional), as the
// multiprecision floats write themselves, to `digits` significant digits.
Decimal ScientificToDecimal(std::string_view text, int digits);

// The decimal's value, exactly.
Rational ToRational(const Decimal& value);

// A binary fraction within a relative 2^-80 of the decimal. Precondition:
// the decimal is not zero.
Dyadic NearestDyadic(const Decimal& value);

}  // namespace simps::exact
