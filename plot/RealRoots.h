#pragma once
// The real roots of a polynomial of low degree in a closed interval, for the
// picture: where the derivative of F/G vanishes (the turning points that its
// sampling must meet). An approximate finder in extended arithmetic, good to
// about the resolution of Extended at simple roots; the picture needs no
// more. The roots of G, which decide whether an integral exists, are the
// exact module's.

#include <vector>

#include "numeric/Extended.h"

namespace simps::plot {

// The distinct real roots in [lo, hi] of the polynomial with `coefficients`,
// highest degree first (leading zeros are allowed; degree at most 8),
// ascending. A root of even multiplicity is found where the polynomial comes
// within its evaluation error of zero at a turning point. The zero polynomial
// and constants have none, and so has a polynomial with a coefficient that is
// not finite. Raises nothing; it leaves the sticky flags its masked
// operations set.
std::vector<Extended> RealRootsIn(const std::vector<Extended>& coefficients, Extended lo, Extended hi);

}  // namespace simps::plot
