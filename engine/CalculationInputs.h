#pragma once
// The eleven inputs of one calculation, as the calculate command read them:
// F(x) = c x^3 + d x^2 + e x + f and G(x) = p x^3 + q x^2 + r x + t over
// [a, b], and eps (raised to its lower bound).

#include "numeric/Extended.h"

namespace simps {

struct CalculationInputs {
    Extended eps, a, b, c, d, e, f, p, q, r, t;
};

}  // namespace simps
