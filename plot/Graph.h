#pragma once
// The graph of F(x)/G(x) as the picture draws it: where the plot lies in the
// picture, the view (which x) and the range (which y) it shows, the map from
// values to pixels, the axes' ticks, and the samples of the curve.
//
// How the curve is sampled: the view is cut at the poles and at the roots of
// the derivative's numerator F'G - FG' (turning points, from RealRootsIn),
// and at a and b. Between two cuts F/G is continuous and monotone, so the
// curve between two samples lies in the rectangle they span; samples are
// added until that rectangle is at most half a pixel wide or high, or the
// curve is straight there within a fifth of a pixel at three inner points.
// The vertical range is set from samples away from the poles (turning points
// included) and the axis. Every value is computed in extended arithmetic
// with every operation masked (where F/G is not defined, a sample's Y is
// NaN); the work is bounded by kMaxEvaluations.

#include <cstdint>
#include <vector>

#include "engine/Stretch.h"
#include "numeric/Extended.h"

namespace simps::plot {

// The plot's edges in the picture, in SVG user units.
constexpr double kLeft = 92, kRight = 780, kTop = 52, kBottom = 470;
constexpr double kPlotWidth = kRight - kLeft;

// [a, b] (in either order) with a margin of a twentieth of its width on each
// side; around a itself when a = b. Not drawable when that is not a range of
// finite values wider than [a, b].
struct View {
    Extended lo, hi;    // [a, b] in ascending order
    Extended xl, xr;    // the view
    bool drawable = false;
};

View ViewOf(Extended a, Extended b);

// The values at the plot's bottom and top.
struct Range {
    Extended bottom, top;
};

// The map from values to pixels, each kept within 1e7 of the picture.
struct Frame {
    Extended xl, xr, ybot, ytop;
    Extended kx, ky;  // pixels per unit
    double X(Extended x) const;
    double Y(Extended y) const;
};

// -1 above the plot, 1 below it, 0 inside it.
int Side(double Y);
// Y kept within a pixel of the plot.
double ClampY(double Y);

struct Sample {
    Extended x, y;
    double X = 0, Y = 0;  // Y is NaN where F/G is not defined
    bool breakBefore = false;  // a pole lies between this sample and the one before
};

// F(x)/G(x) at x in the engine's own order of operations, every operation
// masked: a pole gives an infinity or a NaN instead of an error.
Extended ValueAt(const engine::Coefficients& k, Extended x);

// F(x)/G(x) at x, in the engine's own order of operations with every
// operation masked, placed by `frame`.
Sample SampleAt(const engine::Coefficients& k, const Frame& frame, Extended x);

// What the curve is drawn from.
struct Graph {
    View view;
    std::vector<Extended> poles;  // those in view, ascending
    Range range;
    Frame frame;
    std::vector<Sample> samples;  // over the whole view, ascending
};

// The graph over a drawable view, the poles given in any order.
Graph SampleGraph(const engine::Coefficients& k, const View& view, const std::vector<Extended>& poles);

// Round values (1, 2 or 5 times a power of ten apart) in [lo, hi], about
// `count` of them, and the significant digits that tell their labels apart.
struct Ticks {
    std::vector<Extended> values;
    int digits = 2;
};

Ticks TicksIn(Extended lo, Extended hi, int count);

}  // namespace simps::plot
