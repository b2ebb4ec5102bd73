#pragma once
// The picture of a calculation, as SVG text: F(x)/G(x) over [a, b] with a
// margin on each side, the area between the curve and the x axis over [a, b]
// shaded (one colour above the axis, another below), every root of G in view
// as a labelled dashed vertical line, the parabolas and nodes of the
// composite Simpson rule for a small count, axes with ticks and numbers in
// the decimal separator in force, a title line with F, G, a, b and the
// result, and <title> and <desc> elements that say in words what it shows.
//
// How the curve is sampled: the view is cut at the poles (PolesOf) and at
// the roots of the derivative's numerator F'G - FG' (turning points, from
// RealRootsIn), and at a and b. Between two cuts F/G is continuous and monotone, so the curve
// between two samples lies in the rectangle they span; samples are added
// until that rectangle is at most half a pixel wide or high, or the curve is
// straight there within a fifth of a pixel at three inner points. Hence:
//  - no segment joins two sides of a pole (a path never crosses a cut at a
//    root of G);
//  - every turning point is itself a sample, so a narrow peak reaches its full
//    height whatever its width;
//  - the vertical range is set from samples away from the poles (turning
//    points included) and the axis; the curve is clipped to it.
// Everything is computed in extended arithmetic with every operation masked:
// no input raises an error; where F/G is not defined (0/0, overflow) the
// curve has a gap. The work is bounded (at most kMaxEvaluations values).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/CalculationInputs.h"
#include "exact/Solve.h"
#include "numeric/Extended.h"
#include "plot/Refinement.h"

namespace simps::plot {

struct PictureRequest {
    CalculationInputs problem;  // eps is not drawn
    // Every real pole of F/G (PolesOf), in any order; the picture draws those
    // in view and never joins the curve across one.
    std::vector<Extended> poles;
    std::string result;     // the result's text; empty when there is none
    std::string error;      // the error that ended the calculation, if any
    // The largest subinterval count the calculation computed (0: none), for
    // the default count of parabolas.
    std::int32_t lastCount = 0;
    // Subintervals whose Simpson parabolas are drawn: an even count from
    // kMinParabolas to kMaxParabolas, or 0 for DefaultParabolas.
    int parabolas = 0;
};

constexpr int kMinParabolas = 2;
constexpr int kMaxParabolas = 64;
// A bound on the integrand values computed for one picture.
constexpr int kMaxEvaluations = 200000;
// The picture's size in SVG user units (pixels at scale 1).
constexpr int kPictureWidth = 800;
constexpr int kPictureHeight = 520;

// The largest count among 4, 8, ..., lastCount (at most kMaxParabolas) whose
// parabolas are each at least 24 pixels wide in the picture; 4 when the
// calculation computed none, or none is that wide.
int DefaultParabolas(const CalculationInputs& problem, std::int32_t lastCount);

// The poles of F/G, as the exact module finds them: the real roots of G once
// the factors it shares with F are cancelled (a root that F shares is a gap
// in the curve, not a pole), each the extended value nearest to it. Solving
// takes the exact module's time, milliseconds and on extreme inputs up to
// about a second; a caller that has solved the integral already passes its
// answer.
std::vector<Extended> PolesOf(const exact::Integral& integral);

// The SVG document (UTF-8). Uses the decimal separator in force for every
// number a reader sees; the SVG's own coordinates always use ".".
// A count of parabolas outside the allowed ones raises ERangeError.
std::string PictureSvg(const PictureRequest& request);

}  // namespace simps::plot
