#pragma once
// The convergence picture of a calculation, as SVG text: against the
// subinterval count n on logarithmic axes (decades labelled), for each Simpson
// value S_n the difference |S_n - S_(n/2)| that the stopping rule compares
// with eps and, where the integral I is known, the true error |S_n - I|; a
// guide of slope -4 (Simpson's h^4) through the first true error; eps as a
// horizontal line; the n where the rule stopped and the first n whose true
// error was below eps, each marked; and the level below which rounding
// dominates, shaded. A value of 0 is drawn on the bottom edge with a mark of
// its own. <title> and <desc> say in words what it shows: the slope measured
// over the middle of the line, the stop, the true error there.
//
// The rounding level. The engine adds the n + 1 weighted values of F/G one
// by one into a running sum in extended arithmetic (unit roundoff
// u = 2^-64), and steps the abscissa by h as often. Each addition errs by up
// to u times the running sum; taken as independent, n such errors add up like
// a random walk, to about u * sqrt(n) times the sum of the terms' sizes, which
// times h/3 is (h/3) * sum of w_i |f(x_i)|, close to the integral of |F/G| over
// [a, b]. The picture estimates that integral by the composite Simpson rule
// on |F/G| with kRoundingSubintervals subintervals (F/G in masked extended
// arithmetic, the rest in doubles: two digits are plenty), or
// by the largest |S_n| where that is larger (a narrow peak the estimate's
// points miss; for F/G of one sign |S_n| is the sum at the row's own points),
// and shades below u * sqrt(n) * that. Differences and true errors under the
// shade are rounding, not the rule's error. Where the estimate is not finite
// (a pole), nothing is shaded.

#include <string>
#include <vector>

#include "engine/CalculationInputs.h"
#include "exact/Solve.h"
#include "numeric/Extended.h"
#include "plot/Refinement.h"

namespace simps::plot {

// A size on the picture's logarithmic scale: log10 of a magnitude, or zero.
// log10 may be an infinity (drawn on the edge) or a NaN (not drawn).
struct Magnitude {
    bool zero = true;
    double log10 = 0;
};

// |v|; subnormal values count as zero.
Magnitude MagnitudeOf(Extended v);
// |d|, from its first 17 digits.
Magnitude MagnitudeOf(const exact::Decimal& d);

// One row's true error S_n - I: its size, and its text as the table writes it.
struct TrueError {
    Magnitude size;
    std::string text;
};

struct ConvergenceRequest {
    CalculationInputs problem;      // eps is drawn
    std::vector<RefinementRow> rows;
    // Where the integral is known, one for each row; else none, and
    // `noTrueError` says why in a sentence ("The integral diverges: ...").
    std::vector<TrueError> trueErrors;
    std::string noTrueError;
    // The stopping rule ended the calculation at the last row (it gave a result).
    bool stopped = false;
    std::string error;  // the error that ended the calculation, if any
};

// Subintervals of the estimate of the integral of |F/G| for the rounding level.
constexpr int kRoundingSubintervals = 1024;
// The slope of the guide: Simpson's error falls as h^4.
constexpr int kGuideSlope = -4;

// The SVG document (UTF-8), kPictureWidth by kPictureHeight; numbers a
// reader sees in the decimal separator in force.
std::string ConvergenceSvg(const ConvergenceRequest& request);

}  // namespace simps::plot
