#include "plot/Picture.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <string_view>

#include "engine/Stretch.h"
#include "numeric/Errors.h"
#include "numeric/FormatGeneral.h"
#include "numeric/Fpu.h"
#include "numeric/PowerOfTen.h"
#include "plot/RealRoots.h"
#include "plot/Values.h"

namespace simps::plot {

namespace {

// ---------------------------------------------------------------------------
// Geometry, in SVG user units.

constexpr double kLeft = 92, kRight = 780, kTop = 52, kBottom = 470;
constexpr double kPlotWidth = kRight - kLeft;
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
// The narrowest a parabola may be drawn by default.
constexpr double kMinParabolaPixels = 24;

constexpr const char* kPositiveFill = "#3b7dd8";
constexpr const char* kNegativeFill = "#e8762c";
constexpr const char* kCurveColour = "#14213d";
constexpr const char* kParabolaColour = "#1b7837";
constexpr const char* kPoleColour = "#c0182a";
constexpr const char* kFont = "DejaVu Sans, Liberation Sans, Arial, sans-serif";

const char* const kMinus = "\u2212";

// ---------------------------------------------------------------------------
// Extended helpers.

Extended Half() { return TimesPowerOfTwo(Int(1), -1); }
// The point halfway between u and v; never overflows.
Extended Middle(Extended u, Extended v) { return u * Half() + v * Half(); }
Extended Max(Extended u, Extended v) { return u < v ? v : u; }

// The integrand in the engine's own order of operations, every operation
// masked: a pole gives an infinity or a NaN instead of an error.
struct Masked {
    Extended Add(Extended a, Extended b) { return a + b; }
    Extended Mul(Extended a, Extended b) { return a * b; }
    Extended Div(Extended a, Extended b) { return a / b; }
};

engine::Coefficients CoefficientsOf(const CalculationInputs& problem) {
    return {problem.c, problem.d, problem.e, problem.f, problem.p, problem.q, problem.r, problem.t};
}

// ---------------------------------------------------------------------------
// The view: [a, b] (in either order) with a margin of a twentieth of its
// width on each side; around a itself when a = b.

struct View {
    Extended lo, hi;    // [a, b] in ascending order
    Extended xl, xr;    // the view
    bool drawable = false;
};

View ViewOf(const CalculationInputs& problem) {
    View view;
    view.lo = problem.a < problem.b ? problem.a : problem.b;
    view.hi = problem.a < problem.b ? problem.b : problem.a;
    Extended margin = (view.hi - view.lo) / Int(20);
    if (IsZero(margin)) margin = IsZero(view.lo) ? Int(1) : Abs(view.lo) * Half();
    view.xl = view.lo - margin;
    view.xr = view.hi + margin;
    const Extended width = view.xr - view.xl;
    view.drawable = IsFinite(view.xl) && IsFinite(view.xr) && IsFinite(width) && !IsZero(width) &&
                    view.xl < view.lo && view.hi < view.xr;
    return view;
}

// ---------------------------------------------------------------------------
// The map from values to pixels.

double Pixels(Extended v) {
    const double d = ToDouble(v);
    if (std::isnan(d)) return d;
    return std::clamp(d, -kFar, kFar);
}

struct Frame {
    Extended xl, xr, ybot, ytop;
    Extended kx, ky;  // pixels per unit
    double X(Extended x) const { return kLeft + Pixels((x - xl) * kx); }
    double Y(Extended y) const { return kTop + Pixels((ytop - y) * ky); }
};

// -1 above the plot, 1 below it, 0 inside it.
int Side(double Y) { return Y < kTop ? -1 : (Y > kBottom ? 1 : 0); }
double ClampY(double Y) { return std::clamp(Y, kTop - 1, kBottom + 1); }

// ---------------------------------------------------------------------------
// Sampling.

struct Sample {
    Extended x, y;
    double X = 0, Y = 0;  // Y is NaN where F/G is not defined
    bool breakBefore = false;  // a pole lies between this sample and the one before
};

struct Cut {
    Extended x;
    bool pole;
};

class Sampler {
public:
    Sampler(const engine::Coefficients& k, const Frame& frame) : k_(k), frame_(frame) {}

    Extended Value(Extended x) {
        ++evaluations_;
        Masked arithmetic;
        return engine::Integrand(arithmetic, k_, x);
    }

    Sample At(Extended x) {
        Sample s{x, Value(x)};
        s.X = frame_.X(x);
        s.Y = IsNaN(s.y) ? std::nan("") : frame_.Y(s.y);
        return s;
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

// ---------------------------------------------------------------------------
// Cuts, range and ticks.

std::vector<Extended> TurningPoints(const CalculationInputs& problem, Extended lo, Extended hi) {
    // F'G - FG' = (cq - dp) x^4 + 2(cr - ep) x^3 + (3ct + dr - eq - 3fp) x^2
    //             + 2(dt - fq) x + (et - fr), from F and G each scaled by a
    // power of two so that its largest coefficient is near 1 (exact; the
    // roots stay and no product overflows).
    auto scaled = [](Extended a3, Extended a2, Extended a1, Extended a0) {
        int largest = 0;
        for (Extended v : {a3, a2, a1, a0})
            if (!IsZero(v)) largest = std::max(largest, static_cast<int>(v.biasedExponent()));
        const int k = 16383 - largest;
        return std::array<Extended, 4>{TimesPowerOfTwo(a3, k), TimesPowerOfTwo(a2, k), TimesPowerOfTwo(a1, k),
                                       TimesPowerOfTwo(a0, k)};
    };
    const auto [c, d, e, f] = scaled(problem.c, problem.d, problem.e, problem.f);
    const auto [p, q, r, t] = scaled(problem.p, problem.q, problem.r, problem.t);
    const Extended two = Int(2), three = Int(3);
    const std::vector<Extended> w{c * q - d * p, two * (c * r - e * p),
                                  three * c * t + d * r - e * q - three * f * p, two * (d * t - f * q),
                                  e * t - f * r};
    return RealRootsIn(w, lo, hi);
}

struct Range {
    Extended bottom, top;
    bool clipped = false;  // some of the curve lies beyond it
};

Range VerticalRange(const CalculationInputs& problem, const View& view, const std::vector<Extended>& poles,
                    const std::vector<Extended>& turning) {
    const engine::Coefficients k = CoefficientsOf(problem);
    Masked arithmetic;
    const Extended width = view.xr - view.xl;
    const Extended zone = width / Int(kPoleZoneDivisor);
    Extended low = Int(0), high = Int(0);
    auto take = [&](Extended x) {
        for (Extended pole : poles)
            if (Abs(x - pole) < zone) return;
        const Extended y = engine::Integrand(arithmetic, k, x);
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

struct Ticks {
    std::vector<Extended> values;
    int digits = 2;  // significant digits that tell the labels apart
};

// Round values (1, 2 or 5 times a power of ten apart) in [lo, hi], about
// `count` of them.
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

// ---------------------------------------------------------------------------
// Text.

void AppendNumber(std::string& out, double v) {
    long long hundredths = std::llround(v * 100);
    if (hundredths < 0) {
        out += '-';
        hundredths = -hundredths;
    }
    out += std::to_string(hundredths / 100);
    const long long fraction = hundredths % 100;
    if (fraction != 0) {
        out += '.';
        out += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
    }
}

std::string Num(double v) {
    std::string s;
    AppendNumber(s, v);
    return s;
}

std::string Escape(std::string_view text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += ch;
        }
    }
    return out;
}

// A number as the reader sees it: general format, the separator in force,
// and a minus sign for "-".
std::string Shown(Extended v, int digits = 15) {
    std::string text = FormatGeneral(v, digits);
    std::string out;
    for (char ch : text) {
        if (ch == '-')
            out += kMinus;
        else
            out += ch;
    }
    return out;
}

// "2x³ − 0.5x + 1": the terms whose coefficient is not 0.
std::string PolynomialText(Extended a3, Extended a2, Extended a1, Extended a0) {
    static const char* const kPowers[] = {"x\u00B3", "x\u00B2", "x", ""};
    const Extended coefficients[] = {a3, a2, a1, a0};
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const Extended c = coefficients[i];
        if (IsZero(c) && !(i == 3 && text.empty())) continue;
        const bool negative = c.sign() && !IsZero(c);
        if (text.empty()) {
            if (negative) text += kMinus;
        } else {
            text += negative ? std::string(" ") + kMinus + " " : std::string(" + ");
        }
        const bool one = Abs(c) == Int(1);
        if (!one || i == 3) text += Shown(Abs(c));
        text += kPowers[i];
    }
    return text;
}

// ---------------------------------------------------------------------------
// Shapes.

struct Point {
    double X, Y;
};

// The part of the segment p0-p1 between the top and the bottom of the plot.
bool ClipSegment(Point& p0, Point& p1) {
    const auto inside = [](double Y) { return Y >= kTop && Y <= kBottom; };
    if (!inside(p0.Y) || !inside(p1.Y)) {
        if ((p0.Y < kTop && p1.Y < kTop) || (p0.Y > kBottom && p1.Y > kBottom)) return false;
        auto cut = [](const Point& from, const Point& to, double Y) {
            const double t = (Y - from.Y) / (to.Y - from.Y);
            return Point{from.X + t * (to.X - from.X), Y};
        };
        const Point a = p0, b = p1;
        if (a.Y < kTop) p0 = cut(a, b, kTop);
        if (a.Y > kBottom) p0 = cut(a, b, kBottom);
        if (b.Y < kTop) p1 = cut(a, b, kTop);
        if (b.Y > kBottom) p1 = cut(a, b, kBottom);
    }
    return true;
}

// Path data for polylines, clipped to the plot: "M x y L x y ...".
class PathData {
public:
    void Line(Point p0, Point p1) {
        if (!ClipSegment(p0, p1)) return;
        if (!open_ || std::fabs(p0.X - last_.X) > 1e-9 || std::fabs(p0.Y - last_.Y) > 1e-9) {
            data_ += data_.empty() ? "M" : " M";
            Append(p0);
        }
        data_ += " L";
        Append(p1);
        last_ = p1;
        open_ = true;
    }
    void Break() { open_ = false; }
    const std::string& data() const { return data_; }

private:
    void Append(Point p) {
        AppendNumber(data_, p.X);
        data_ += ' ';
        AppendNumber(data_, p.Y);
    }
    std::string data_;
    Point last_{0, 0};
    bool open_ = false;
};

// The polyline clipped to the plot's height as the graph of a function:
// beyond the plot it runs along the edge, with the crossings inserted.
std::vector<Point> ClampToPlot(const std::vector<Point>& points) {
    std::vector<Point> out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            const Point a = points[i - 1], b = points[i];
            double crossings[2];
            int count = 0;
            for (double edge : {kTop, kBottom})
                if ((a.Y - edge) * (b.Y - edge) < 0) crossings[count++] = (edge - a.Y) / (b.Y - a.Y);
            if (count == 2 && crossings[0] > crossings[1]) std::swap(crossings[0], crossings[1]);
            for (int j = 0; j < count; ++j) {
                const double t = crossings[j];
                out.push_back({a.X + t * (b.X - a.X), std::clamp(a.Y + t * (b.Y - a.Y), kTop, kBottom)});
            }
        }
        out.push_back({points[i].X, std::clamp(points[i].Y, kTop, kBottom)});
    }
    return out;
}

struct Area {
    std::vector<Point> points;  // along the curve, then back along the axis
    bool positive;
};

// The areas between a stretch of the curve (no pole, no gap inside it) and
// the axis at axisY, split where the curve crosses the axis.
void AreasOf(const std::vector<Point>& stretch, double axisY, std::vector<Area>& areas) {
    std::vector<Point> part;
    int sign = 0;
    auto close = [&] {
        if (part.size() >= 2 && sign != 0) {
            std::vector<Point> polygon = ClampToPlot(part);
            polygon.push_back({part.back().X, axisY});
            polygon.push_back({part.front().X, axisY});
            areas.push_back({std::move(polygon), sign > 0});
        }
        part.clear();
    };
    for (std::size_t i = 0; i < stretch.size(); ++i) {
        const Point p = stretch[i];
        const int s = p.Y < axisY ? 1 : (p.Y > axisY ? -1 : 0);
        if (s != 0 && sign != 0 && s != sign) {
            const Point prev = stretch[i - 1];
            const double t = (axisY - prev.Y) / (p.Y - prev.Y);
            const Point crossing{prev.X + t * (p.X - prev.X), axisY};
            part.push_back(crossing);
            close();
            part.push_back(crossing);
        }
        if (s != 0) sign = s;
        part.push_back(p);
    }
    close();
}

// ---------------------------------------------------------------------------

std::string Sentence(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

}  // namespace

namespace {

// The extended value nearest to a decimal of the exact module (to its first
// 19 digits, rounded, then scaled: within a unit or two of the last place),
// or nothing beyond the scaling's range.
std::optional<Extended> ExtendedOf(const exact::Decimal& d) {
    if (d.IsZero()) return Extended();
    const std::size_t count = std::min<std::size_t>(d.digits.size(), 19);
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < count; ++i) n = n * 10 + static_cast<std::uint64_t>(d.digits[i] - '0');
    if (count < d.digits.size() && d.digits[count] >= '5') ++n;
    const std::int64_t power = static_cast<std::int64_t>(d.exponent) - static_cast<std::int64_t>(count);
    if (power <= -kScaleLimit || power >= kScaleLimit) return std::nullopt;
    const Extended v = ScaleByPowerOfTen(Extended::FromUnsigned(n), static_cast<std::int32_t>(power));
    return d.negative ? -v : v;
}

}  // namespace

std::vector<Extended> PolesOf(const exact::Integral& integral) {
    std::vector<Extended> poles;
    for (const exact::Root& root : integral.roots) {
        if (!root.IsReal()) continue;
        const std::optional<Extended> x = ExtendedOf(root.real);
        if (x && IsFinite(*x)) poles.push_back(*x);
    }
    return poles;
}

int DefaultParabolas(const CalculationInputs& problem, std::int32_t lastCount) {
    const View view = ViewOf(problem);
    if (!view.drawable) return 4;
    const double share = ToDouble((view.hi - view.lo) / (view.xr - view.xl));
    int best = 4;
    for (int n = 8; n <= kMaxParabolas && n <= lastCount; n *= 2)
        if (2 * share * kPlotWidth / n >= kMinParabolaPixels) best = n;
    return best;
}

namespace {

// One picture being written.
class Writer {
public:
    Writer(const PictureRequest& request, int parabolas)
        : request_(request), problem_(request.problem), k_(CoefficientsOf(request.problem)),
          view_(ViewOf(request.problem)),
          parabolas_(parabolas), result_(request.result), error_(request.error) {}

    std::string Document() {
        const std::string fText = PolynomialText(problem_.c, problem_.d, problem_.e, problem_.f);
        const std::string gText = PolynomialText(problem_.p, problem_.q, problem_.r, problem_.t);
        if (!result_.empty())
            Say("The calculated integral from a = " + Shown(problem_.a) + " to b = " + Shown(problem_.b) + " is " +
                result_ + ".");
        else if (!error_.empty())
            Say("The calculation ended with the error: " + error_ + ".");
        if (view_.drawable)
            Plot();
        else
            Say("The interval from a to b is too wide or too narrow to be drawn.");

        // A dot between the parts: viewers fold runs of blanks, even wide ones.
        const std::string gap = " \u00B7 ";
        std::string heading = "F(x) = " + fText + gap + "G(x) = " + gText + gap + "a = " + Shown(problem_.a) + gap +
                              "b = " + Shown(problem_.b);
        if (!result_.empty())
            heading += gap + "INTEGRALE = " + result_;
        else if (!error_.empty())
            heading += gap + "INTEGRALE: " + error_;
        // A smaller font where the line would not fit.
        const double headingSize = std::clamp(760.0 / (0.58 * static_cast<double>(heading.size())), 8.0, 14.0);

        const std::string width = std::to_string(kPictureWidth), height = std::to_string(kPictureHeight);
        std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\" width=\"" + width +
               "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height +
               "\" role=\"img\" aria-labelledby=\"title desc\" font-family=\"" + kFont + "\" font-size=\"12\">\n";
        svg += "<title id=\"title\">" +
               Escape("The integrand F(x)/G(x) = (" + fText + ")/(" + gText + ") from x = " + Shown(problem_.a) +
                      " to x = " + Shown(problem_.b)) +
               "</title>\n";
        svg += "<desc id=\"desc\">" + Escape(description_) + "</desc>\n";
        svg += "<rect x=\"0\" y=\"0\" width=\"" + width + "\" height=\"" + height + "\" fill=\"#ffffff\"/>\n";
        svg += "<text class=\"heading\" x=\"20\" y=\"26\" font-size=\"" + Num(headingSize) +
               "\" font-weight=\"bold\" fill=\"#222222\">" + Escape(heading) + "</text>\n";
        svg += grid_ + body_;
        svg += "<rect class=\"frame\" x=\"" + Num(kLeft) + "\" y=\"" + Num(kTop) + "\" width=\"" + Num(kPlotWidth) +
               "\" height=\"" + Num(kBottom - kTop) + "\" fill=\"none\" stroke=\"#333333\"/>\n";
        svg += front_;
        svg += "<text class=\"x-name\" x=\"" + Num(kRight) + "\" y=\"" + Num(kBottom + 38) +
               "\" text-anchor=\"end\" font-style=\"italic\">x</text>\n";
        svg += "</svg>\n";
        return svg;
    }

private:
    void Say(const std::string& sentence) { description_ += (description_.empty() ? "" : " ") + sentence; }

    static std::string Line(const char* cls, double x1, double y1, double x2, double y2, const std::string& style) {
        return std::string("<line") + (cls[0] != '\0' ? std::string(" class=\"") + cls + "\"" : std::string()) +
               " x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) + "\"" +
               style + "/>\n";
    }

    void Plot() {
        for (Extended pole : request_.poles)
            if (view_.xl <= pole && pole <= view_.xr) poles_.push_back(pole);
        std::sort(poles_.begin(), poles_.end(), [](Extended u, Extended v) { return u < v; });
        std::vector<Extended> turning;
        const Extended near = TimesPowerOfTwo(view_.xr - view_.xl, -40);
        for (Extended x : TurningPoints(problem_, view_.xl, view_.xr)) {
            bool atPole = false;
            for (Extended pole : poles_) atPole = atPole || Abs(x - pole) <= near;
            if (!atPole) turning.push_back(x);
        }
        range_ = VerticalRange(problem_, view_, poles_, turning);
        frame_ = Frame{view_.xl, view_.xr, range_.bottom, range_.top, FromDouble(kPlotWidth) / (view_.xr - view_.xl),
                       FromDouble(kBottom - kTop) / (range_.top - range_.bottom)};
        SampleView(turning);

        Say("The graph of F(x)/G(x) for x from " + Shown(view_.xl) + " to " + Shown(view_.xr) +
            ", with a and b marked by thin vertical lines.");
        Grid();
        Areas();
        Axes();
        Curve();
        Parabolas();
        Poles();
        Say("The vertical axis runs from " + Shown(range_.bottom, 3) + " to " + Shown(range_.top, 3) +
            (beyond_ ? "; the curve goes beyond it and is cut off there." : "."));
    }

    // The samples of the whole view, piece by piece between the cuts: the
    // view's ends, a and b, the turning points and the poles.
    void SampleView(const std::vector<Extended>& turning) {
        std::vector<Cut> cuts{{view_.xl, false}, {view_.xr, false}, {view_.lo, false}, {view_.hi, false}};
        for (Extended x : turning) cuts.push_back({x, false});
        for (Extended x : poles_) cuts.push_back({x, true});
        std::sort(cuts.begin(), cuts.end(), [](const Cut& u, const Cut& v) { return u.x < v.x; });
        std::vector<Cut> merged;
        for (const Cut& cut : cuts) {
            if (!merged.empty() && merged.back().x == cut.x)
                merged.back().pole = merged.back().pole || cut.pole;
            else
                merged.push_back(cut);
        }
        Sampler sampler(k_, frame_);
        for (std::size_t i = 0; i + 1 < merged.size(); ++i) {
            std::vector<Sample> piece;
            sampler.Piece(merged[i], merged[i + 1], piece);
            for (const Sample& s : piece) {
                if (!samples_.empty() && !s.breakBefore && samples_.back().x == s.x) continue;  // the shared cut
                samples_.push_back(s);
            }
        }
    }

    void Grid() {
        grid_ = "<g class=\"grid\" stroke=\"#d8d8d8\" stroke-width=\"1\">\n";
        const std::string tickStyle = " stroke=\"#333333\"";
        const Ticks xTicks = TicksIn(view_.xl, view_.xr, 7);
        // Every label of the x axis, or every second (third...) where they would touch.
        std::size_t stride = 1;
        if (!xTicks.values.empty()) {
            std::size_t longest = 0;
            for (Extended v : xTicks.values) longest = std::max(longest, FormatGeneral(v, xTicks.digits).size());
            const double room = kPlotWidth / static_cast<double>(xTicks.values.size());
            while (static_cast<double>(longest) * 7.0 + 8 > room * static_cast<double>(stride) && stride < 8) ++stride;
        }
        for (std::size_t i = 0; i < xTicks.values.size(); ++i) {
            const double X = frame_.X(xTicks.values[i]);
            if (X < kLeft - 0.01 || X > kRight + 0.01) continue;
            grid_ += Line("", X, kTop, X, kBottom, "");
            front_ += Line("x-tick", X, kBottom, X, kBottom + 5, tickStyle);
            if (i % stride == 0)
                front_ += "<text class=\"x-label\" x=\"" + Num(X) + "\" y=\"" + Num(kBottom + 19) +
                          "\" text-anchor=\"middle\">" + Escape(Shown(xTicks.values[i], xTicks.digits)) + "</text>\n";
        }
        const Ticks yTicks = TicksIn(range_.bottom, range_.top, 6);
        for (const Extended& v : yTicks.values) {
            const double Y = frame_.Y(v);
            if (Y < kTop - 0.01 || Y > kBottom + 0.01) continue;
            grid_ += Line("", kLeft, Y, kRight, Y, "");
            front_ += Line("y-tick", kLeft - 5, Y, kLeft, Y, tickStyle);
            front_ += "<text class=\"y-label\" x=\"" + Num(kLeft - 8) + "\" y=\"" + Num(Y + 4) +
                      "\" text-anchor=\"end\">" + Escape(Shown(v, yTicks.digits)) + "</text>\n";
        }
        grid_ += "</g>\n";
    }

    // The areas over [a, b], between poles and gaps. A stretch that meets a
    // pole beyond the plot goes on along the edge up to the pole.
    void Areas() {
        const double axisY = frame_.Y(Int(0));
        std::vector<Area> areas;
        std::vector<Point> stretch;
        const auto poleBefore = [&](std::size_t i) -> std::optional<Extended> {
            const Extended u = i > 0 ? samples_[i - 1].x : view_.xl;
            for (Extended pole : poles_)
                if (u <= pole && pole <= samples_[i].x && view_.lo <= pole && pole <= view_.hi) return pole;
            return std::nullopt;
        };
        for (std::size_t i = 0; i <= samples_.size(); ++i) {
            const bool usable = i < samples_.size() && view_.lo <= samples_[i].x && samples_[i].x <= view_.hi &&
                                !std::isnan(samples_[i].Y);
            const bool pole = i < samples_.size() && samples_[i].breakBefore;
            if (!stretch.empty() && (!usable || pole)) {
                if (pole && Side(stretch.back().Y) != 0)
                    if (const auto x = poleBefore(i)) stretch.push_back({frame_.X(*x), stretch.back().Y});
                AreasOf(stretch, axisY, areas);
                stretch.clear();
            }
            if (!usable) continue;
            if (stretch.empty() && pole && Side(samples_[i].Y) != 0)
                if (const auto x = poleBefore(i)) stretch.push_back({frame_.X(*x), samples_[i].Y});
            stretch.push_back({samples_[i].X, samples_[i].Y});
        }

        bool positive = false, negative = false;
        body_ += "<g class=\"areas\" stroke=\"none\" fill-opacity=\"0.35\">\n";
        for (const Area& area : areas) {
            (area.positive ? positive : negative) = true;
            body_ += std::string("<polygon class=\"") + (area.positive ? "area-positive" : "area-negative") +
                     "\" fill=\"" + (area.positive ? kPositiveFill : kNegativeFill) + "\" points=\"";
            for (std::size_t i = 0; i < area.points.size(); ++i) {
                if (i > 0) body_ += ' ';
                AppendNumber(body_, area.points[i].X);
                body_ += ',';
                AppendNumber(body_, area.points[i].Y);
            }
            body_ += "\"/>\n";
        }
        body_ += "</g>\n";
        if (positive || negative) {
            std::string shading = "The area between the curve and the x axis from a to b is shaded";
            if (positive) shading += " blue above the axis, where F(x)/G(x) is positive";
            if (positive && negative) shading += ", and";
            if (negative) shading += " orange below the axis, where it is negative";
            Say(shading + ".");
        }
    }

    void Axes() {
        const std::string axisStyle = " stroke=\"#555555\" stroke-width=\"1.2\"";
        const double axisY = frame_.Y(Int(0));
        if (axisY >= kTop && axisY <= kBottom) body_ += Line("x-axis", kLeft, axisY, kRight, axisY, axisStyle);
        if (view_.xl < Int(0) && Int(0) < view_.xr) {
            const double X = frame_.X(Int(0));
            body_ += Line("y-axis", X, kTop, X, kBottom, axisStyle);
        }
        for (Extended x : {view_.lo, view_.hi}) {
            const double X = frame_.X(x);
            body_ += Line("limit", X, kTop, X, kBottom, " stroke=\"#777777\" stroke-width=\"1\"");
        }
    }

    void Curve() {
        PathData curve;
        bool defined = false;
        for (std::size_t i = 0; i < samples_.size(); ++i) {
            const Sample& s = samples_[i];
            if (!std::isnan(s.Y)) {
                defined = true;
                beyond_ = beyond_ || Side(s.Y) != 0;
            }
            if (i == 0 || s.breakBefore || std::isnan(s.Y) || std::isnan(samples_[i - 1].Y)) {
                curve.Break();
                continue;
            }
            curve.Line({samples_[i - 1].X, samples_[i - 1].Y}, {s.X, s.Y});
        }
        body_ += "<path class=\"curve\" fill=\"none\" stroke=\"" + std::string(kCurveColour) +
                 "\" stroke-width=\"2\" stroke-linejoin=\"round\" d=\"" + curve.data() + "\"/>\n";
        if (!defined) Say("F(x)/G(x) is defined nowhere in view.");
    }

    // The Simpson parabolas through each pair of subintervals, and the nodes.
    void Parabolas() {
        if (!(view_.lo < view_.hi)) return;
        const Extended h = (problem_.b - problem_.a) / Int(parabolas_);
        Sampler sampler(k_, frame_);
        std::vector<Sample> nodes;
        for (int i = 0; i <= parabolas_; ++i)
            nodes.push_back(sampler.At(i == parabolas_ ? problem_.b : problem_.a + h * Int(i)));
        PathData path;
        for (std::size_t j = 0; j + 2 < nodes.size(); j += 2) {
            const Sample &s0 = nodes[j], &s1 = nodes[j + 1], &s2 = nodes[j + 2];
            path.Break();
            if (!IsFinite(s0.y) || !IsFinite(s1.y) || !IsFinite(s2.y)) continue;  // a node at a pole
            constexpr int kPieces = 32;
            Point last{s0.X, s0.Y};
            for (int i = 1; i <= kPieces; ++i) {
                const double t = static_cast<double>(i) / kPieces;
                const double y = 2 * (t - 0.5) * (t - 1) * s0.Y - 4 * t * (t - 1) * s1.Y + 2 * t * (t - 0.5) * s2.Y;
                const Point next{s0.X + t * (s2.X - s0.X), y};
                path.Line(last, next);
                last = next;
            }
        }
        body_ += "<path class=\"parabolas\" fill=\"none\" stroke=\"" + std::string(kParabolaColour) +
                 "\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\" d=\"" + path.data() + "\"/>\n";
        body_ += "<g class=\"nodes\" fill=\"" + std::string(kParabolaColour) + "\">\n";
        for (const Sample& s : nodes)
            if (!std::isnan(s.Y) && Side(s.Y) == 0)
                body_ += "<circle class=\"node\" cx=\"" + Num(s.X) + "\" cy=\"" + Num(s.Y) + "\" r=\"3\"/>\n";
        body_ += "</g>\n";
        Say("The composite Simpson rule with n = " + std::to_string(parabolas_) + " subintervals is drawn over it: " +
            std::to_string(parabolas_ / 2) + " parabolas (green, dashed) through its " +
            std::to_string(parabolas_ + 1) + " nodes (green dots).");
    }

    // Each pole a dashed line, labelled above the plot, or inside it below
    // the label of a neighbour it would touch.
    void Poles() {
        std::vector<std::string> texts;
        std::vector<double> rowEnds;  // the right end of the last label in each row
        for (Extended pole : poles_) {
            const double X = frame_.X(pole);
            const std::string text = "x = " + Shown(pole);
            texts.push_back(text);
            body_ += Line("pole", X, kTop, X, kBottom,
                          std::string(" stroke=\"") + kPoleColour + "\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
            const double width = 7.0 * static_cast<double>(text.size());
            const double left = std::clamp(X - width / 2, 4.0, kPictureWidth - 4.0 - width);
            std::size_t row = 0;
            while (row < rowEnds.size() && rowEnds[row] + 6 > left) ++row;
            if (row == rowEnds.size()) rowEnds.push_back(0);
            rowEnds[row] = left + width;
            front_ += "<text class=\"pole-label\" x=\"" + Num(left + width / 2) + "\" y=\"" +
                      Num(row == 0 ? kTop - 6 : kTop + 16.0 * static_cast<double>(row)) + "\" fill=\"" + kPoleColour +
                      "\" text-anchor=\"middle\">" + Escape(text) + "</text>\n";
        }
        if (poles_.empty())
            Say("G(x) has no root in view.");
        else
            Say("G(x) is zero at " + Sentence(texts) + ", drawn as dashed red vertical lines: F(x)/G(x) has " +
                (poles_.size() == 1 ? "a pole there" : "poles there") + " unless F(x) vanishes there too.");
    }

    const PictureRequest& request_;
    const CalculationInputs& problem_;
    const engine::Coefficients k_;
    const View view_;
    const int parabolas_;
    const std::string& result_;
    const std::string& error_;
    std::vector<Extended> poles_;
    Range range_;
    Frame frame_;
    std::vector<Sample> samples_;
    bool beyond_ = false;        // some of the curve lies beyond the vertical range
    std::string description_;    // the <desc> text
    std::string grid_;           // under everything
    std::string body_;           // areas, axes, curve, parabolas, poles
    std::string front_;          // over the frame: ticks and labels
};

}  // namespace

std::string PictureSvg(const PictureRequest& request) {
    if (request.parabolas != 0 &&
        (request.parabolas < kMinParabolas || request.parabolas > kMaxParabolas || request.parabolas % 2 != 0))
        throw ERangeError(std::string(LoadMessage(msg::kRangeError)));
    const int parabolas =
        request.parabolas != 0 ? request.parabolas : DefaultParabolas(request.problem, request.lastCount);
    std::string svg = Writer(request, parabolas).Document();
    fpu::ClearFlags();  // the masked operations' flags are nobody's faults
    return svg;
}

}  // namespace simps::plot
