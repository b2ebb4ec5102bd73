#include "plot/Graph.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "numeric/FormatGeneral.h"
#include "numeric/PowerOfTen.h"
#include "plot/Picture.h"
#include "plot/RealRoots.h"
#include "plot/Values.h"

namespace simps::plot {

namespace {

// Pixel coordinates are kept within this distance of the picture.
constexpr double kFar = 1e7;
// Sampling: the widest first step, and the tests that end a step's refinement.
constexpr double kFirstStep = 8;
constexpr double kFinePixels = 0.5;
constexpr double kStraightPixels = 0.2;
constexpr double kNearPole = 0.25;
constexpr int kMaxDepth = 80;
// Samples nearer a pole than this share of the view's width do not set the
// vertical range.
constexpr int kPoleZoneDivisor = 50;

Extended Half() { return TimesPowerOfTwo(Int(1), -1); }
// The point halfway between u and v; never overflows.
Extended Middle(Extended u, Extended v) { return u * Half() + v * Half(); }
Extended Max(Extended u, Extended v) { return u < v ? v : u; }

double Pixels(Extended v) {
    const double d = ToDouble(v);
    if (std::isnan(d)) return d;
    return std::clamp(d, -kFar, kFar);
}

struct Cut {
    Extended x;
    bool pole;
};

class Sampler {
public:
    Sampler(const engine::Coefficients& k, const Frame& frame) : k_(k), frame_(frame) {}

    Sample At(Extended x) {
        ++evaluations_;
        return SampleAt(k_, frame_, x);
    }

    bool Exhausted() const { return evaluations_ >= kMaxEvaluations; }

    // The samples of the piece between two neighbouring cuts (its ends
    // included unless they are poles), appended to `out`.
    void Piece(const Cut& u, const Cut& v, std::vector<Sample>& out) {
        const double width = frame_.X(v.x) - frame_.X(u.x);
        const int steps = std::clamp(static_cast<int>(std::ceil(width / kFirstStep)), 2, 256);
        std::vector<Sample> first;
        if (!u.pole) first.push_back(At(u.x));
        const Extended step = (v.x - u.x) / Int(steps);
        for (int i = 1; i < steps; ++i) {
            const Extended x = u.x + step * Int(i);
            if (u.x < x && x < v.x) first.push_back(At(x));
        }
        if (!v.pole) first.push_back(At(v.x));
        if (first.empty()) return;
        if (u.pole) ApproachPole(u.x, first, true);
        if (v.pole) ApproachPole(v.x, first, false);

        const std::size_t start = out.size();
        out.push_back(first.front());
        for (std::size_t i = 1; i < first.size(); ++i) {
            Refine(first[i - 1], first[i], out, 0);
            out.push_back(first[i]);
        }
        out[start].breakBefore = u.pole;
    }

private:
    // Adds samples halfway towards the pole until one lies beyond the plot,
    // is not defined, or is within a quarter of a pixel of the pole.
    void ApproachPole(Extended pole, std::vector<Sample>& samples, bool atStart) {
        const double poleX = frame_.X(pole);
        for (;;) {
            const Sample& nearest = atStart ? samples.front() : samples.back();
            if (std::isnan(nearest.Y) || Side(nearest.Y) != 0 || Exhausted()) return;
            if (std::fabs(nearest.X - poleX) < kNearPole) return;
            const Extended x = Middle(pole, nearest.x);
            if (!(atStart ? (pole < x && x < nearest.x) : (nearest.x < x && x < pole))) return;
            const Sample s = At(x);
            if (atStart)
                samples.insert(samples.begin(), s);
            else
                samples.push_back(s);
        }
    }

    // Whether s lies within kStraightPixels of the chord from s0 to s1 (Y clamped).
    static bool OnChord(const Sample& s0, const Sample& s, const Sample& s1) {
        if (std::isnan(s.Y)) return false;
        const double t = (s.X - s0.X) / (s1.X - s0.X);
        const double chord = ClampY(s0.Y) + t * (ClampY(s1.Y) - ClampY(s0.Y));
        return std::fabs(ClampY(s.Y) - chord) <= kStraightPixels;
    }

    // Appends the samples strictly between s0 and s1 that the curve needs there.
    void Refine(const Sample& s0, const Sample& s1, std::vector<Sample>& out, int depth) {
        if (std::isnan(s0.Y) || std::isnan(s1.Y)) return;
        const int side = Side(s0.Y);
        if (side != 0 && side == Side(s1.Y)) return;  // monotone: beyond the plot all along
        const double width = s1.X - s0.X;
        const double height = std::fabs(ClampY(s1.Y) - ClampY(s0.Y));
        if (width <= kFinePixels || height <= kFinePixels) return;  // monotone: within the rectangle
        if (depth >= kMaxDepth || Exhausted()) return;
        const Extended xm = Middle(s0.x, s1.x);
        if (!(s0.x < xm && xm < s1.x)) return;
        const Sample m = At(xm);
        if (width <= kFirstStep && OnChord(s0, m, s1)) {
            const Sample q1 = At(Middle(s0.x, xm)), q3 = At(Middle(xm, s1.x));
            if (OnChord(s0, q1, s1) && OnChord(s0, q3, s1)) return;
        }
        Refine(s0, m, out, depth + 1);
        out.push_back(m);
        Refine(m, s1, out, depth + 1);
    }

    engine::Coefficients k_;
    const Frame& frame_;
    int evaluations_ = 0;
};

// The roots of F'G - FG' in [lo, hi].
std::vector<Extended> TurningPoints(const engine::Coefficients& k, Extended lo, Extended hi) {
    // F'G - FG' = (cq - dp) x^4 + 2(cr - ep) x^3 + (3ct + dr - eq - 3fp) x^2
    //             + 2(dt - fq) x + (et - fr), from F and G each scaled by a
    // power of two so that its largest coefficient is near 1 (exact; the
    // roots stay and no product overflows).
    auto scaled = [](Extended a3, Extended a2, Extended a1, Extended a0) {
        int largest = 0;
        for (Extended v : {a3, a2, a1, a0})
            if (!IsZero(v)) largest = std::max(largest, static_cast<int>(v.biasedExponent()));
        const int n = 16383 - largest;
        return std::array<Extended, 4>{TimesPowerOfTwo(a3, n), TimesPowerOfTwo(a2, n), TimesPowerOfTwo(a1, n),
                                       TimesPowerOfTwo(a0, n)};
    };
    const auto [c, d, e, f] = scaled(k.c, k.d, k.e, k.f);
    const auto [p, q, r, t] = scaled(k.p, k.q, k.r, k.t);
    const Extended two = Int(2), three = Int(3);
    const std::vector<Extended> w{c * q - d * p, two * (c * r - e * p),
                                  three * c * t + d * r - e * q - three * f * p, two * (d * t - f * q),
                                  e * t - f * r};
    return RealRootsIn(w, lo, hi);
}

// From the values at 2 samples a pixel, the view's ends, a, b and the turning
// points, leaving out those near a pole; with a margin above and below, and
// the axis always in range.
Range VerticalRange(const engine::Coefficients& k, const View& view, const std::vector<Extended>& poles,
                    const std::vector<Extended>& turning) {
    const Extended width = view.xr - view.xl;
    const Extended zone = width / Int(kPoleZoneDivisor);
    Extended low = Int(0), high = Int(0);
    auto take = [&](Extended x) {
        for (Extended pole : poles)
            if (Abs(x - pole) < zone) return;
        const Extended y = ValueAt(k, x);
        if (!IsFinite(y)) return;
        if (y < low) low = y;
        if (high < y) high = y;
    };
    const int count = 2 * static_cast<int>(kPlotWidth);
    const Extended step = width / Int(count);
    for (int i = 0; i < count; ++i) take(view.xl + step * Int(i) + step * Half());
    for (Extended x : {view.xl, view.xr, view.lo, view.hi}) take(x);
    for (Extended x : turning) take(x);

    Range range{low, high};
    if (IsZero(high - low)) {
        range.bottom = Int(-1);
        range.top = Int(1);
        return range;
    }
    const Extended span = high - low;
    const Extended wide = span / Int(16), narrow = span / Int(50);
    range.top = high + (IsZero(high) ? narrow : wide);
    range.bottom = low - (IsZero(low) ? narrow : wide);
    if (!IsFinite(range.top - range.bottom)) {  // too wide to subtract: keep the values
        range.top = high;
        range.bottom = low;
    }
    return range;
}

// The samples of the whole view, piece by piece between the cuts: the
// view's ends, a and b, the turning points and the poles.
std::vector<Sample> SampleView(const engine::Coefficients& k, const Frame& frame, const View& view,
                               const std::vector<Extended>& turning, const std::vector<Extended>& poles) {
    std::vector<Cut> cuts{{view.xl, false}, {view.xr, false}, {view.lo, false}, {view.hi, false}};
    for (Extended x : turning) cuts.push_back({x, false});
    for (Extended x : poles) cuts.push_back({x, true});
    std::sort(cuts.begin(), cuts.end(), [](const Cut& u, const Cut& v) { return u.x < v.x; });
    std::vector<Cut> merged;
    for (const Cut& cut : cuts) {
        if (!merged.empty() && merged.back().x == cut.x)
            merged.back().pole = merged.back().pole || cut.pole;
        else
            merged.push_back(cut);
    }
    std::vector<Sample> samples;
    Sampler sampler(k, frame);
    for (std::size_t i = 0; i + 1 < merged.size(); ++i) {
        std::vector<Sample> piece;
        sampler.Piece(merged[i], merged[i + 1], piece);
        for (const Sample& s : piece) {
            if (!samples.empty() && !s.breakBefore && samples.back().x == s.x) continue;  // the shared cut
            samples.push_back(s);
        }
    }
    return samples;
}

}  // namespace

namespace {
struct Masked {
    Extended Add(Extended a, Extended b) { return a + b; }
    Extended Mul(Extended a, Extended b) { return a * b; }
    Extended Div(Extended a, Extended b) { return a / b; }
};
}  // namespace

Extended ValueAt(const engine::Coefficients& k, Extended x) {
    Masked arithmetic;
    return engine::Integrand(arithmetic, k, x);
}

View ViewOf(Extended a, Extended b) {
    View view;
    view.lo = a < b ? a : b;
    view.hi = a < b ? b : a;
    Extended margin = (view.hi - view.lo) / Int(20);
    if (IsZero(margin)) margin = IsZero(view.lo) ? Int(1) : Abs(view.lo) * Half();
    view.xl = view.lo - margin;
    view.xr = view.hi + margin;
    const Extended width = view.xr - view.xl;
    view.drawable = IsFinite(view.xl) && IsFinite(view.xr) && IsFinite(width) && !IsZero(width) &&
                    view.xl < view.lo && view.hi < view.xr;
    return view;
}

double Frame::X(Extended x) const { return kLeft + Pixels((x - xl) * kx); }
double Frame::Y(Extended y) const { return kTop + Pixels((ytop - y) * ky); }

int Side(double Y) { return Y < kTop ? -1 : (Y > kBottom ? 1 : 0); }
double ClampY(double Y) { return std::clamp(Y, kTop - 1, kBottom + 1); }

Sample SampleAt(const engine::Coefficients& k, const Frame& frame, Extended x) {
    Sample s{x, ValueAt(k, x)};
    s.X = frame.X(x);
    s.Y = IsNaN(s.y) ? std::nan("") : frame.Y(s.y);
    return s;
}

Graph SampleGraph(const engine::Coefficients& k, const View& view, const std::vector<Extended>& poles) {
    Graph graph;
    graph.view = view;
    for (Extended pole : poles)
        if (view.xl <= pole && pole <= view.xr) graph.poles.push_back(pole);
    std::sort(graph.poles.begin(), graph.poles.end(), [](Extended u, Extended v) { return u < v; });
    // Turning points are cuts, except where they are a pole.
    std::vector<Extended> turning;
    const Extended near = TimesPowerOfTwo(view.xr - view.xl, -40);
    for (Extended x : TurningPoints(k, view.xl, view.xr)) {
        bool atPole = false;
        for (Extended pole : graph.poles) atPole = atPole || Abs(x - pole) <= near;
        if (!atPole) turning.push_back(x);
    }
    graph.range = VerticalRange(k, view, graph.poles, turning);
    graph.frame = Frame{view.xl, view.xr, graph.range.bottom, graph.range.top,
                        FromDouble(kPlotWidth) / (view.xr - view.xl),
                        FromDouble(kBottom - kTop) / (graph.range.top - graph.range.bottom)};
    graph.samples = SampleView(k, graph.frame, view, turning, graph.poles);
    return graph;
}

Ticks TicksIn(Extended lo, Extended hi, int count) {
    Ticks ticks;
    const Extended raw = (hi - lo) / Int(count);
    if (!IsFinite(raw) || IsZero(raw)) return ticks;
    const DecimalForm form = ToDecimalForm(raw, 2);  // raw = d1.d2 * 10^(E-1)
    const int tenths = (form.digits[0] - '0') * 10 + (form.digits[1] != '\0' ? form.digits[1] - '0' : 0);
    int multiple = 10;
    for (int m : {1, 2, 5})
        if (tenths <= m * 10) {
            multiple = m;
            break;
        }
    const int stepExponent = multiple == 10 ? form.E + 1 : form.E;  // the step is 0.m * 10^stepExponent
    if (form.E - 1 <= -kScaleLimit + 1 || form.E - 1 >= kScaleLimit - 1) return ticks;
    const Extended step = ScaleByPowerOfTen(Int(multiple), form.E - 1);
    const Extended first = lo / step, last = hi / step;
    const Extended limit = TimesPowerOfTwo(Int(1), 61);
    if (!IsFinite(first) || !IsFinite(last) || !(Abs(first) < limit) || !(Abs(last) < limit)) return ticks;
    const std::int64_t k0 = -Floor(-first), k1 = Floor(last);
    if (k1 - k0 > 4 * count) return ticks;
    for (std::int64_t k = k0; k <= k1; ++k) ticks.values.push_back(Int(k) * step);
    const Extended largest = Max(Abs(lo), Abs(hi));
    const int largestExponent = IsZero(largest) ? stepExponent : ToDecimalForm(largest, 2).E;
    ticks.digits = std::clamp(largestExponent - stepExponent + 1, 2, 18);
    return ticks;
}

}  // namespace simps::plot
