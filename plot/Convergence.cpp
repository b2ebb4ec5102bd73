// The convergence picture's content: the scales, the layers drawn, and the
// words that say what they show. The SVG text of each element comes from
// plot/SvgWriter.h.

#include "plot/Convergence.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/Stretch.h"
#include "numeric/Fpu.h"
#include "plot/Graph.h"
#include "plot/Picture.h"
#include "plot/SvgWriter.h"
#include "plot/Values.h"
#include "plot/Wording.h"

namespace simps::plot {

namespace {

constexpr double kLog10Of2 = 0.301029995663981195;
constexpr int kBias = 16383;

// The data's band of the plot; under it, the row of values that are 0.
constexpr double kDataTop = kTop + 8;
constexpr double kDataBottom = kBottom - 22;
constexpr double kZeroY = kBottom - 8;
// The most decades the vertical axis spans; smaller values sit on its bottom.
constexpr int kMaxDecades = 36;
constexpr int kMaxDecadeLabels = 10;

// The colours: differences blue, true errors red, the guide grey, eps
// green, the stop dark blue, the true error's first n below eps purple, the
// rounding grey.
#define SIMPS_DIFFERENCE "#1f5fbf"
#define SIMPS_TRUE_ERROR "#c0182a"
#define SIMPS_EPS "#1b7837"
#define SIMPS_BELOW_EPS "#7b3294"
#define SIMPS_ROUNDING "#bdbdbd"
constexpr const char* kDifferenceName = "|S_n \u2212 S_(n/2)|";
constexpr const char* kTrueErrorName = "|S_n \u2212 I|";

// "10", "10²", "10⁻¹⁴": a decade as the axes label it ("1" for 10^0).
std::string DecadeText(int k) {
    if (k == 0) return "1";
    if (k == 1) return "10";
    static const char* const kDigits[] = {"\u2070", "\u00B9", "\u00B2", "\u00B3", "\u2074",
                                          "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
    std::string text = "10";
    if (k < 0) text += "\u207B";
    for (char ch : std::to_string(k < 0 ? -k : k)) text += kDigits[ch - '0'];
    return text;
}

// A double in the general format to `digits` digits, as a reader sees it.
std::string ShownDouble(double v, int digits) { return Shown(FromDouble(v), digits); }

// "n = 4, 8 and 16".
std::string Counts(const std::vector<std::int32_t>& counts) {
    std::vector<std::string> texts;
    for (std::int32_t n : counts) texts.push_back(std::to_string(n));
    return "n = " + Sentence(texts);
}

// The estimate of the integral of |F/G| over [a, b] (see the header), or
// nothing where it is not a finite positive value. Two digits
// are plenty: the abscissae and the sum are doubles (an interval beyond
// double's range gives nothing), the values F/G in the engine's own order.
std::optional<double> AbsoluteIntegral(const CalculationInputs& problem) {
    const engine::Coefficients k{problem.c, problem.d, problem.e, problem.f,
                                 problem.p, problem.q, problem.r, problem.t};
    const double a = ToDouble(problem.a), b = ToDouble(problem.b);
    const double h = (b - a) / kRoundingSubintervals;
    double sum = 0;
    for (int i = 0; i <= kRoundingSubintervals; ++i) {
        const int weight = i == 0 || i == kRoundingSubintervals ? 1 : (i % 2 == 1 ? 4 : 2);
        sum += weight * std::fabs(ToDouble(ValueAt(k, FromDouble(i == kRoundingSubintervals ? b : a + h * i))));
    }
    const double integral = std::fabs(h) * sum / 3;
    if (!std::isfinite(integral) || !(integral > 0)) return std::nullopt;
    return integral;
}

// The picture's scales: log10 n across, log10 of a size up.
struct Scales {
    int xlo = 0, xhi = 1;     // decades of n at the plot's left and right
    int ylo = -2, yhi = 0;    // decades of size at the data's bottom and top

    double X(double logN) const { return kLeft + (logN - xlo) / (xhi - xlo) * kPlotWidth; }
    double XOfCount(std::int32_t n) const { return X(std::log10(static_cast<double>(n))); }
    double YUnclamped(double logSize) const {
        return kDataTop + (yhi - logSize) / (yhi - ylo) * (kDataBottom - kDataTop);
    }
    // Sizes beyond the axis sit on its ends.
    double Y(double logSize) const { return std::clamp(YUnclamped(logSize), kDataTop, kDataBottom); }
    // Where a value is drawn: on the row of zeros for 0.
    double Y(const Magnitude& m) const { return m.zero ? kZeroY : Y(m.log10); }
};

// What the picture is drawn from, gathered once.
struct Series {
    std::vector<std::int32_t> counts;       // n of each row
    std::vector<Magnitude> differences;     // from the second row on (index i: row i + 1)
    std::vector<Magnitude> trueErrors;      // one per row, or none
    std::optional<double> absIntegral;      // for the rounding level
    double logEps = 0;

    // The rounding level at n = 1, u times the integral of |F/G|, and its log10 at n.
    double UnitLevel() const { return std::ldexp(*absIntegral, -64); }
    double RoundingLevel(std::int32_t n) const {
        return std::log10(UnitLevel()) + 0.5 * std::log10(static_cast<double>(n));
    }
};

Scales ScalesOf(const Series& series) {
    Scales s;
    const double first = std::log10(static_cast<double>(series.counts.front()));
    const double last = std::log10(static_cast<double>(series.counts.back()));
    s.xlo = static_cast<int>(std::floor(first));
    s.xhi = std::max(static_cast<int>(std::ceil(last)), s.xlo + 1);

    double lo = series.logEps, hi = series.logEps;
    auto take = [&](const Magnitude& m) {
        if (m.zero || !std::isfinite(m.log10)) return;
        lo = std::min(lo, m.log10);
        hi = std::max(hi, m.log10);
    };
    for (const Magnitude& m : series.differences) take(m);
    for (const Magnitude& m : series.trueErrors) take(m);
    // The rounding level shows where it lies within four decades of the data.
    if (series.absIntegral) {
        const double level = series.RoundingLevel(series.counts.back());
        if (level >= lo - 4) lo = std::min(lo, level);
    }
    s.yhi = static_cast<int>(std::ceil(hi + 1e-9));
    s.ylo = static_cast<int>(std::floor(lo - 1e-9));
    if (s.yhi - s.ylo < 2) s.ylo = s.yhi - 2;
    if (s.yhi - s.ylo > kMaxDecades) s.ylo = s.yhi - kMaxDecades;
    return s;
}

// A mark on the row of zeros: a triangle `half` wide each side, pointing
// down to the bottom edge.
std::string ZeroMark(const char* cls, double X, double half, const std::string& attributes) {
    return PolygonElement(cls, attributes, {{X - half, kZeroY - 4}, {X + half, kZeroY - 4}, {X, kZeroY + 5}});
}

// The decades on both axes, their grid lines and labels, the computed n as
// small ticks, the row of zeros and the axes' names.
std::string Axes(const Scales& s, const Series& series) {
    std::string grid = "<g class=\"grid\" stroke=\"#d8d8d8\" stroke-width=\"1\">\n";
    std::string front;
    const std::string tickStyle = " stroke=\"#333333\"";
    for (int k = s.xlo; k <= s.xhi; ++k) {
        const double X = s.X(k);
        grid += LineElement("", X, kTop, X, kBottom, "");
        front += LineElement("x-tick", X, kBottom, X, kBottom + 6, tickStyle);
        front += TextElement("x-label", X, kBottom + 20, " text-anchor=\"middle\"", DecadeText(k));
    }
    for (std::int32_t n : series.counts) front += LineElement("n-tick", s.XOfCount(n), kBottom, s.XOfCount(n), kBottom + 3, tickStyle);
    const int stride = (s.yhi - s.ylo + kMaxDecadeLabels - 1) / kMaxDecadeLabels;
    for (int k = s.ylo; k <= s.yhi; ++k) {
        const double Y = s.Y(static_cast<double>(k));
        front += LineElement("y-tick", kLeft - (k % stride == 0 ? 5 : 3), Y, kLeft, Y, tickStyle);
        if (k % stride != 0) continue;
        grid += LineElement("", kLeft, Y, kRight, Y, "");
        front += TextElement("y-label", kLeft - 8, Y + 4, " text-anchor=\"end\"", DecadeText(k));
    }
    grid += LineElement("zero-row", kLeft, kDataBottom + 7, kRight, kDataBottom + 7, " stroke-dasharray=\"2 3\"");
    front += TextElement("zero-label", kLeft - 8, kZeroY + 4, " text-anchor=\"end\"", "0");
    front += TextElement("x-name", kRight, kBottom + 36, " text-anchor=\"end\" font-style=\"italic\"",
                         "n (subintervals)");
    front += TextElement("y-name", 16, (kTop + kBottom) / 2,
                         Concat({" text-anchor=\"middle\" transform=\"rotate(-90 16 ", Num((kTop + kBottom) / 2), ")\""}),
                         "size of the error");
    grid += "</g>\n";
    grid += front;
    return grid;
}

// The shade under the rounding level, a line of slope 1/2 in these axes,
// clipped to the data's band, and under it down to the bottom edge.
std::string RoundingShade(const Scales& s, const Series& series) {
    if (!series.absIntegral) return {};
    const double left = series.RoundingLevel(1) + 0.5 * s.xlo;  // the level at n = 10^xlo
    const double right = left + 0.5 * (s.xhi - s.xlo);
    const double yl = s.YUnclamped(left), yr = s.YUnclamped(right);
    if (yr >= kDataBottom) return {};  // all of it below the axis
    std::vector<double> crossings;
    for (double edge : {kDataBottom, kDataTop})
        if ((yl - edge) * (yr - edge) < 0) crossings.push_back((edge - yl) / (yr - yl));
    if (crossings.size() == 2 && crossings[0] > crossings[1]) std::swap(crossings[0], crossings[1]);
    const auto clamped = [](double Y) { return std::clamp(Y, kDataTop, kDataBottom); };
    std::vector<Point> points{{kLeft, clamped(yl)}};
    for (double t : crossings) points.push_back({kLeft + t * kPlotWidth, clamped(yl + t * (yr - yl))});
    points.push_back({kRight, clamped(yr)});
    points.push_back({kRight, kBottom});
    points.push_back({kLeft, kBottom});
    return PolygonElement("rounding", " fill=\"" SIMPS_ROUNDING "\" fill-opacity=\"0.45\" stroke=\"none\"", points);
}

// One series: the points joined where neither is 0, each point a mark, 0
// on the row of zeros. `first` is the row of the first value.
// The true errors are squares, the differences circles.
std::string DrawSeries(const Scales& s, const Series& series, const std::vector<Magnitude>& values, std::size_t first,
                       bool trueErrors) {
    const char* const cls = trueErrors ? "true-error" : "difference";
    const std::string zeroClass = Concat({cls, "-zero"});
    const char* const zeroStyle = trueErrors ? " fill=\"" SIMPS_TRUE_ERROR "\" stroke=\"none\""
                                             : " fill=\"#ffffff\" stroke=\"" SIMPS_DIFFERENCE "\" stroke-width=\"1.5\"";
    PathData line(kDataTop, kDataBottom);
    std::string marks, zeros;
    std::optional<Point> last;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Magnitude& m = values[i];
        const double X = s.XOfCount(series.counts[first + i]);
        if (m.zero) {
            zeros += ZeroMark(zeroClass.c_str(), X, trueErrors ? 3.5 : 6, zeroStyle);
            last.reset();
            continue;
        }
        if (std::isnan(m.log10)) {
            last.reset();
            continue;
        }
        const Point p{X, s.Y(m.log10)};
        if (last) line.Line(*last, p);
        last = p;
        if (trueErrors)
            Append(marks, {"<rect class=\"", cls, "\" x=\"", Num(p.X - 3.5), "\" y=\"", Num(p.Y - 3.5),
                           "\" width=\"7\" height=\"7\"/>\n"});
        else
            marks += CircleElement(cls, p.X, p.Y, 3.5);
    }
    const char* const colour = trueErrors ? SIMPS_TRUE_ERROR : SIMPS_DIFFERENCE;
    std::string out = PathElement(trueErrors ? "true-error-line" : "difference-line",
                                  Concat({" fill=\"none\" stroke=\"", colour, "\" stroke-width=\"1.5\""}), line.data());
    Append(out, {"<g fill=\"", trueErrors ? colour : "#ffffff", "\" stroke=\"", colour, "\" stroke-width=\"1.5\">\n", marks,
                 "</g>\n", zeros});
    return out;
}

// The measured slope over the middle of a series: the values ten times
// above the rounding level (where it is known) and not 0, less the first and
// the last quarter of them; a least-squares line through their logarithms.
// Nothing with fewer than three.
struct Slope {
    double value = 0;
    std::int32_t from = 0, to = 0;
};

std::optional<Slope> MiddleSlope(const Series& series, const std::vector<Magnitude>& values, std::size_t first) {
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Magnitude& m = values[i];
        if (m.zero || !std::isfinite(m.log10)) continue;
        if (series.absIntegral && m.log10 <= series.RoundingLevel(series.counts[first + i]) + 1) continue;
        kept.push_back(i);
    }
    const std::size_t quarter = kept.size() / 4;
    if (kept.size() - 2 * quarter < 3) return std::nullopt;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const auto count = static_cast<double>(kept.size() - 2 * quarter);
    for (std::size_t j = quarter; j + quarter < kept.size(); ++j) {
        const double x = std::log10(static_cast<double>(series.counts[first + kept[j]]));
        const double y = values[kept[j]].log10;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    Slope slope;
    slope.value = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    slope.from = series.counts[first + kept[quarter]];
    slope.to = series.counts[first + kept[kept.size() - quarter - 1]];
    return slope;
}

// The guide of slope kGuideSlope through the first value of a series that
// is neither 0 nor beyond the axis.
std::string Guide(const Scales& s, const Series& series, const std::vector<Magnitude>& values, std::size_t first) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Magnitude& m = values[i];
        if (m.zero || !std::isfinite(m.log10) || m.log10 > s.yhi || m.log10 < s.ylo) continue;
        const double x0 = std::log10(static_cast<double>(series.counts[first + i]));
        const double x1 = s.xhi;
        const double y1 = m.log10 + kGuideSlope * (x1 - x0);
        PathData path(kDataTop, kDataBottom);
        path.Line({s.X(x0), s.YUnclamped(m.log10)}, {s.X(x1), s.YUnclamped(y1)});
        std::string out =
            PathElement("guide", " fill=\"none\" stroke=\"#6b6b6b\" stroke-width=\"1.2\" stroke-dasharray=\"7 4\"",
                        path.data());
        out += TextElement("guide-label", s.X(x0) + 10, s.Y(m.log10) - 6, " fill=\"#6b6b6b\"", "slope \u22124");
        return out;
    }
    return {};
}

// The vertical marks at a count n, each labelled above the plot, or inside
// it under a label it would touch.
class CountMarks {
public:
    void Mark(const char* cls, double X, const char* colour, const char* dash, const std::string& label) {
        text_ += LineElement(cls, X, kTop, X, kBottom, Concat({" stroke=\"", colour, "\" stroke-width=\"1.5\"", dash}));
        const double width = 6.2 * static_cast<double>(label.size());
        const double left = std::clamp(X - width / 2, kLeft, kPictureWidth - 4.0 - width);
        const bool touches = !labels_.empty() && left < labels_.back().second + 8 && labels_.back().first < left + width + 8;
        labels_.push_back({left, left + width});
        text_ += TextElement(Concat({cls, "-label"}).c_str(), left + width / 2, touches ? kTop + 14 : kTop - 5,
                             Concat({" fill=\"", colour, "\" text-anchor=\"middle\""}), label);
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::vector<std::pair<double, double>> labels_;  // from, to
};

std::string Legend(bool trueErrors, bool rounding) {
    std::string out;
    double x = kLeft;
    const double y = kBottom + 40;
    // Each item's mark at x (an element whose position follows), then its text.
    const auto item = [&](std::string_view element, std::string_view position, std::string_view text) {
        Append(out, {element, position, TextElement("legend", x + 14, y + 4, "", text)});
        x += 22 + 6.6 * static_cast<double>(text.size());
    };
    item("<circle r=\"3.5\" fill=\"#ffffff\" stroke=\"" SIMPS_DIFFERENCE "\" stroke-width=\"1.5\"",
         Concat({" cx=\"", Num(x + 5), "\" cy=\"", Num(y), "\"/>\n"}), kDifferenceName);
    if (trueErrors)
        item("<rect width=\"7\" height=\"7\" fill=\"" SIMPS_TRUE_ERROR "\"",
             Concat({" x=\"", Num(x + 1.5), "\" y=\"", Num(y - 3.5), "\"/>\n"}), kTrueErrorName);
    item("<line stroke=\"" SIMPS_EPS "\" stroke-dasharray=\"4 2\"",
         Concat({" x1=\"", Num(x), "\" y1=\"", Num(y), "\" x2=\"", Num(x + 10), "\" y2=\"", Num(y), "\"/>\n"}), "eps");
    if (rounding)
        item("<rect width=\"10\" height=\"10\" fill=\"" SIMPS_ROUNDING "\"",
             Concat({" x=\"", Num(x), "\" y=\"", Num(y - 5), "\"/>\n"}), "rounding");
    return out;
}

// What the picture says of the stop and of the first n whose true error was
// below eps, and their marks.
void DrawStops(const ConvergenceRequest& request, const Scales& s, const Series& series, std::string& front,
               Description& description) {
    const std::vector<RefinementRow>& rows = request.rows;
    const RefinementRow& last = rows.back();
    const bool haveTrue = !series.trueErrors.empty();
    CountMarks marks;
    if (request.stopped) {
        const std::string n = std::to_string(last.n);
        marks.Mark("stop", s.XOfCount(last.n), "#14213d", "", Concat({"stop: n = ", n}));
        std::string stop = Concat({"The stopping rule stopped at n = ", n, " (solid vertical line)"});
        if (last.difference)
            Append(stop, {", where ", kDifferenceName, " = ", Shown(Abs(*last.difference), 3), " was below eps"});
        if (haveTrue) Append(stop, {"; the true error there is ", WithMinus(request.trueErrors.back().text)});
        stop += '.';
        description.Say(stop);
    } else {
        description.Say("The stopping rule did not stop the calculation.");
    }
    if (!haveTrue) {
        front += marks.text();
        return;
    }
    std::size_t below = 0;
    while (below < rows.size() && !(series.trueErrors[below].zero || series.trueErrors[below].log10 < series.logEps))
        ++below;
    if (below < rows.size()) {
        const std::string n = std::to_string(rows[below].n);
        const bool same = request.stopped && rows[below].n == last.n;
        marks.Mark("true-below-eps", s.XOfCount(rows[below].n), SIMPS_BELOW_EPS, " stroke-dasharray=\"4 3\"",
                   Concat({kTrueErrorName, " < eps: n = ", n}));
        description.Say(Concat({"The true error first fell below eps at n = ", n, " (purple dashed vertical line)",
                                same ? ", where the rule stopped." : "."}));
    } else {
        front += TextElement("true-below-eps-beyond", kRight - 4, kTop + 14,
                             " fill=\"" SIMPS_BELOW_EPS "\" text-anchor=\"end\"",
                             Concat({kTrueErrorName, " \u2265 eps for every n computed \u2192"}));
        description.Say("The true error is not below eps at any n computed: the rule stopped before "
                        "Simpson's error was below eps.");
    }
    front += marks.text();
}

// The n whose value of a series is 0, from its row `first` on.
std::vector<std::int32_t> ZeroCounts(const Series& series, const std::vector<Magnitude>& values, std::size_t first) {
    std::vector<std::int32_t> counts;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i].zero) counts.push_back(series.counts[first + i]);
    return counts;
}

// Everything drawn from the rows, into the layers, each part said in words.
void DrawRows(const ConvergenceRequest& request, std::string& body, std::string& front, Description& description) {
    const CalculationInputs& problem = request.problem;
    const std::vector<RefinementRow>& rows = request.rows;
    const bool haveTrue = request.trueErrors.size() == rows.size();
    Series series;
    for (const RefinementRow& row : rows) series.counts.push_back(row.n);
    for (std::size_t i = 1; i < rows.size(); ++i)
        series.differences.push_back(rows[i].difference ? MagnitudeOf(*rows[i].difference) : Magnitude{false, NAN});
    if (haveTrue)
        for (const TrueError& e : request.trueErrors) series.trueErrors.push_back(e.size);
    series.absIntegral = AbsoluteIntegral(problem);
    // The sums at the rows' own points may hold more than the estimate's
    // (a narrow peak): for F/G of one sign, |S_n| is that sum.
    if (series.absIntegral)
        for (const RefinementRow& row : rows) {
            const double size = std::fabs(ToDouble(row.value));
            if (std::isfinite(size)) series.absIntegral = std::max(*series.absIntegral, size);
        }
    series.logEps = MagnitudeOf(problem.eps).log10;
    const Scales s = ScalesOf(series);

    description.Say(Concat({"How the composite Simpson rule converged, for n = ", std::to_string(rows.front().n), " to ",
                            std::to_string(rows.back().n),
                            " subintervals, on logarithmic axes (the size of the error against n, decades labelled): ",
                            kDifferenceName,
                            ", the difference the stopping rule compares with eps, as blue circles joined by a line",
                            haveTrue ? "; |S_n \u2212 I|, the true error against the integral I, as red squares "
                                       "joined by a line."
                                     : "."}));

    const std::string shade = RoundingShade(s, series);
    body += Axes(s, series);
    body += shade;
    const double epsY = s.Y(series.logEps);
    const std::string eps = Shown(problem.eps);
    body += LineElement("eps", kLeft, epsY, kRight, epsY,
                        " stroke=\"" SIMPS_EPS "\" stroke-width=\"1.5\" stroke-dasharray=\"8 4\"");
    // At the left, where the errors are still large and lie above it.
    front += TextElement("eps-label", kLeft + 6, epsY - 5, " fill=\"" SIMPS_EPS "\"", Concat({"eps = ", eps}));

    const std::vector<Magnitude>& measured = haveTrue ? series.trueErrors : series.differences;
    const std::size_t measuredFirst = haveTrue ? 0 : 1;
    if (const std::optional<Slope> slope = MiddleSlope(series, measured, measuredFirst))
        description.Say(Concat({"Over the middle of the line (n = ", std::to_string(slope->from), " to ",
                                std::to_string(slope->to), ") ", haveTrue ? "the true error" : kDifferenceName,
                                " falls with slope ", ShownDouble(slope->value, 3),
                                " (log10 of the size against log10 n). Simpson's error on a smooth integrand falls "
                                "as h\u2074 (slope \u22124), or faster where the third derivative of F/G is the "
                                "same at a and b."}));
    else
        description.Say("Too few values lie above the rounding level to measure a slope.");
    const std::string guide = Guide(s, series, measured, measuredFirst);
    if (!guide.empty())
        description.Say(haveTrue ? "A grey dashed guide of slope \u22124 runs through the first true error."
                                 : "A grey dashed guide of slope \u22124 runs through the first difference.");
    body += guide;
    description.Say(Concat({"eps = ", eps, " is the green dashed horizontal line."}));

    body += DrawSeries(s, series, series.differences, 1, false);
    if (haveTrue) body += DrawSeries(s, series, series.trueErrors, 0, true);
    DrawStops(request, s, series, front, description);

    std::vector<std::string> zeros;
    const std::vector<std::int32_t> zeroDifferences = ZeroCounts(series, series.differences, 1);
    if (!zeroDifferences.empty()) zeros.push_back(Concat({kDifferenceName, " at ", Counts(zeroDifferences)}));
    const std::vector<std::int32_t> zeroTrueErrors = ZeroCounts(series, series.trueErrors, 0);
    if (zeroTrueErrors.size() == rows.size())
        zeros.push_back("the true error at every n (0 to the digits known)");
    else if (!zeroTrueErrors.empty())
        zeros.push_back(Concat({"the true error at ", Counts(zeroTrueErrors), " (0 to the digits known)"}));
    if (!zeros.empty())
        description.Say(Concat({"Values of 0 are drawn as triangles on the bottom edge: ", Sentence(zeros), "."}));

    if (series.absIntegral)
        description.Say(Concat({series.RoundingLevel(rows.back().n) < s.ylo
                                    ? "Rounding in 80-bit arithmetic dominates below this picture's axis: "
                                    : "The grey band at the bottom is where rounding in 80-bit arithmetic dominates: ",
                                "below about u \u00D7 \u221An \u00D7 (the integral of |F(x)/G(x)| from a to b) = ",
                                ShownDouble(series.UnitLevel(), 2),
                                " \u00D7 \u221An, where u = 2^\u221264."}));
    else
        description.Say("No rounding level is shaded: the integral of |F(x)/G(x)| from a to b is not finite.");
    front += Legend(haveTrue, !shade.empty());
}

std::string Document(const ConvergenceRequest& request) {
    const CalculationInputs& problem = request.problem;
    const std::string fText = PolynomialText(problem.c, problem.d, problem.e, problem.f);
    const std::string gText = PolynomialText(problem.p, problem.q, problem.r, problem.t);
    const std::string a = Shown(problem.a), b = Shown(problem.b);
    const std::string heading = Concat({"F(x) = ", fText, " \u00B7 G(x) = ", gText, " \u00B7 a = ", a, " \u00B7 b = ", b,
                                        " \u00B7 eps = ", Shown(problem.eps)});
    const double headingSize = std::clamp(760.0 / (0.58 * static_cast<double>(heading.size())), 8.0, 14.0);

    Description description;
    std::string body, front;
    if (!request.error.empty()) description.Say(Concat({"The calculation ended with the error: ", request.error, "."}));
    if (request.rows.empty())
        description.Say("No Simpson value was computed, so there is nothing to draw.");
    else
        DrawRows(request, body, front, description);
    if (!request.noTrueError.empty() || (!request.rows.empty() && request.trueErrors.size() != request.rows.size())) {
        const std::string note =
            Concat({request.noTrueError.empty() ? "The integral is not known exactly." : request.noTrueError,
                    " No true error is drawn."});
        description.Say(note);
        front += TextElement("note", 20, 42, " font-size=\"11\" font-style=\"italic\" fill=\"#333333\"", note);
    }

    std::string svg = DocumentStart(kPictureWidth, kPictureHeight,
                                    Concat({"How the composite Simpson rule converged for F(x)/G(x) = (", fText, ")/(",
                                            gText, ") from x = ", a, " to x = ", b}),
                                    description.text(), "convergence-");
    Append(svg, {TextElement("heading", 20, 24,
                             Concat({" font-size=\"", Num(headingSize), "\" font-weight=\"bold\" fill=\"#222222\""}),
                             heading),
                 body, "<rect class=\"frame\" x=\"", Num(kLeft), "\" y=\"", Num(kTop), "\" width=\"", Num(kPlotWidth),
                 "\" height=\"", Num(kBottom - kTop), "\" fill=\"none\" stroke=\"#333333\"/>\n", front, "</svg>\n"});
    return svg;
}

}  // namespace

Magnitude MagnitudeOf(Extended v) {
    // A zero significand is a zero whatever the exponent (the unit's pseudo-zeros).
    if (IsZero(v) || v.significand() == 0) return {true, 0};
    if (IsNaN(v)) return {false, NAN};
    if (!IsFinite(v)) return {false, INFINITY};
    const double significand = static_cast<double>(v.significand());
    return {false, std::log10(significand) + (v.biasedExponent() - kBias - 63) * kLog10Of2};
}

Magnitude MagnitudeOf(const exact::Decimal& d) {
    if (d.IsZero()) return {true, 0};
    const exact::ScaledInteger n = d.ToScaledInteger(17);
    return {false, std::log10(static_cast<double>(n.significand)) + static_cast<double>(n.power)};
}

std::string ConvergenceSvg(const ConvergenceRequest& request) {
    std::string svg = Document(request);
    fpu::ClearFlags();  // the masked operations' flags are nobody's faults
    return svg;
}

}  // namespace simps::plot
