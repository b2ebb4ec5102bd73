#pragma once
// The numeric half of the exact module: the closed form of the integral and
// the irrational roots of G, in binary floating point at a precision that is
// raised until two precisions agree.

#include <optional>
#include <vector>

#include "exact/Polynomial.h"

namespace simps::exact {

// coefficient * ln((b - root) / (a - root)), root a rational outside [a, b].
struct LogPart {
    Rational coefficient, root;
};

// The integral of (u x + v) / (x^2 + B x + C) over [a, b]: simple roots, none in [a, b].
struct QuadraticPart {
    Rational B, C, u, v;
};

// The integral of R(x) / G(x) over [a, b]: G monic, cubic, square-free, no
// root in [a, b], none known to be rational; deg R <= 2.
struct CubicPart {
    Polynomial G, R;
};

// The integral as the sum of an exact rational and terms with logarithms and
// arc tangents. a < b.
struct Plan {
    Rational a, b;
    Rational rational;
    std::vector<LogPart> logs;
    std::optional<QuadraticPart> quadratic;
    std::optional<CubicPart> cubic;

    bool IsRational() const;
};

// The value of the plan to Integral::kValueDigits significant digits where
// the two highest precisions tried agree that far; `digits` tells how far they agree.
void EvaluatePlan(const Plan& plan, Decimal& value, int& digits);

// The roots of a monic square-free quadratic or cubic (none known rational),
// each of multiplicity 1: real ones in increasing order, then one of each
// complex pair, to Integral::kRootDigits digits.
std::vector<Root> NumericRoots(const Polynomial& squareFree);

// `value` to `digits` significant digits, rounded to nearest (a tie away from
// zero); `exact` tells whether nothing was dropped.
Decimal ToDecimal(const Rational& value, int digits, bool* exact = nullptr);

}  // namespace simps::exact
