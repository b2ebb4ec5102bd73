#pragma once
// Checks of a closed form's value that share none of its code: a bound on
// the integral from F's size over [lo, hi] and the distances of G's roots
// from it, and, where F / G keeps one sign there, that sign and a bound from
// below. The two precisions of a form show its rounding, not its mistakes:
// a form that goes wrong alike at every precision (a quantity lost to
// cancellation that makes a term vanish, at both) agrees with itself. A
// value the checks refute has its digits refused; nothing here makes a
// value.

#include <vector>

#include "exact/Dyadic.h"

namespace simps::exact {

// False when `value` cannot be the integral of F / G over [lo, hi]: F and G
// coprime, lo < hi, G of degree 1 to 3 without a root in [lo, hi], `roots`
// its roots (as Integral::roots, to Integral::kRootDigits digits). True
// where the checks cannot tell (a root too close to [lo, hi] for its digits
// to place).
bool WithinBounds(const DyadicPolynomial& F, const DyadicPolynomial& G, const Dyadic& lo, const Dyadic& hi,
                  const std::vector<Root>& roots, const Decimal& value);

}  // namespace simps::exact
