#pragma once
// How far the program's result lies from the integral known exactly, and why:
// the error split into its sources (Simpson's rule, the rounding to a
// multiple of eps, the digits of the text), each explained by the facts
// behind it. Exact arithmetic on the calculation's binary values and the
// integral's digits.

#include <cstddef>
#include <cstdint>

#include "exact/Solve.h"

namespace simps::exact {

// A calculation's result and how it was reached.
struct Calculation {
    Decimal shown;       // the value of the result text as shown
    int shownDigits = 0; // the most significant digits the text shows
    Binary80 result;     // the result, a multiple of eps as rounded
    Binary80 simpson;    // the last Simpson value S
    Binary80 difference; // |S - S_prev| of the last pass
    Binary80 eps;
    std::int32_t lastCount = 0;  // subintervals of S
};

struct ErrorReport {
    Decimal error;           // shown - exact, to `errorDigits` significant digits
    int errorDigits = 0;     // 0: below what the value's digits resolve (error is then zero)
    bool exceedsEps = false; // |shown - exact| > eps
    // The error split into its three sources, each exact but for the integral's own digits:
    Decimal simpsonError;    // S - exact
    Decimal roundingShift;   // result - S: the rounding to a multiple of eps
    Decimal displayShift;    // shown - result: the 15 significant digits of the text
    // Each of the three larger than eps / 2 (the rounding's own share):
    bool simpsonLarge = false, roundingLarge = false, displayLarge = false;
    // Facts behind them:
    bool agreedEarly = false;       // |S - exact| > eps although |S - S_prev| < eps
    bool coarseRounding = false;    // near S/eps extended numbers are more than 1 apart
    Decimal roundingGrid;           // ... their spacing there, in units of eps
    bool coarseResult = false;      // extended numbers near the result are more than eps apart
    Decimal resultSpacing;          // ... their spacing
    bool coarseDisplay = false;     // the text's last digit is worth more than eps
    Decimal displayUnit;            // ... its worth
    // The root of the reduced G nearest to [a, b] when it lies closer than
    // the last step h = |b - a| / n: Simpson's rule does not resolve it.
    bool nearPole = false;
    std::size_t nearPoleRoot = 0;   // index into Integral::roots
    Decimal nearPoleDistance;
    Decimal lastStep;
};

// The error of the calculation's result against the integral, split into its
// sources and explained. Precondition: integral.verdict == Verdict::Value,
// solved for `problem`.
ErrorReport ErrorOfResult(const Problem& problem, const Integral& integral, const Calculation& calculation);

}  // namespace simps::exact
