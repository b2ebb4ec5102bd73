// The picture's content: what is drawn, in which layer, and said in words.
// Where things lie comes from the graph (plot/Graph.h), the SVG text of each
// element from plot/SvgWriter.h.

#include "plot/Picture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "numeric/Errors.h"
#include "numeric/FormatGeneral.h"
#include "numeric/Fpu.h"
#include "numeric/PowerOfTen.h"
#include "plot/Graph.h"
#include "plot/SvgWriter.h"
#include "plot/Values.h"

namespace simps::plot {

namespace {

// The narrowest a parabola may be drawn by default.
constexpr double kMinParabolaPixels = 24;

constexpr const char* kPositiveFill = "#3b7dd8";
constexpr const char* kNegativeFill = "#e8762c";
constexpr const char* kCurveColour = "#14213d";
constexpr const char* kParabolaColour = "#1b7837";
constexpr const char* kPoleColour = "#c0182a";
constexpr const char* kFont = "DejaVu Sans, Liberation Sans, Arial, sans-serif";

const char* const kMinus = "\u2212";

engine::Coefficients CoefficientsOf(const CalculationInputs& problem) {
    return {problem.c, problem.d, problem.e, problem.f, problem.p, problem.q, problem.r, problem.t};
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

// "a, b and c".
std::string Sentence(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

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

// The <desc> text: the sentences in the order the picture is drawn.
class Description {
public:
    void Say(const std::string& sentence) { text_ += (text_.empty() ? "" : " ") + sentence; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// The picture's elements in three layers, bottom to top.
struct Layers {
    std::string grid;   // under everything
    std::string body;   // areas, axes, curve, parabolas, poles
    std::string front;  // over the frame: ticks and labels
};

// The grid lines at the axes' ticks, the ticks and their numbers.
void DrawGrid(const Graph& graph, Layers& layers) {
    layers.grid = "<g class=\"grid\" stroke=\"#d8d8d8\" stroke-width=\"1\">\n";
    const std::string tickStyle = " stroke=\"#333333\"";
    const Ticks xTicks = TicksIn(graph.view.xl, graph.view.xr, 7);
    // Every label of the x axis, or every second (third...) where they would touch.
    std::size_t stride = 1;
    if (!xTicks.values.empty()) {
        std::size_t longest = 0;
        for (Extended v : xTicks.values) longest = std::max(longest, FormatGeneral(v, xTicks.digits).size());
        const double room = kPlotWidth / static_cast<double>(xTicks.values.size());
        while (static_cast<double>(longest) * 7.0 + 8 > room * static_cast<double>(stride) && stride < 8) ++stride;
    }
    for (std::size_t i = 0; i < xTicks.values.size(); ++i) {
        const double X = graph.frame.X(xTicks.values[i]);
        if (X < kLeft - 0.01 || X > kRight + 0.01) continue;
        layers.grid += LineElement("", X, kTop, X, kBottom, "");
        layers.front += LineElement("x-tick", X, kBottom, X, kBottom + 5, tickStyle);
        if (i % stride == 0)
            layers.front += TextElement("x-label", X, kBottom + 19, " text-anchor=\"middle\"",
                                        Shown(xTicks.values[i], xTicks.digits));
    }
    const Ticks yTicks = TicksIn(graph.range.bottom, graph.range.top, 6);
    for (const Extended& v : yTicks.values) {
        const double Y = graph.frame.Y(v);
        if (Y < kTop - 0.01 || Y > kBottom + 0.01) continue;
        layers.grid += LineElement("", kLeft, Y, kRight, Y, "");
        layers.front += LineElement("y-tick", kLeft - 5, Y, kLeft, Y, tickStyle);
        layers.front += TextElement("y-label", kLeft - 8, Y + 4, " text-anchor=\"end\"", Shown(v, yTicks.digits));
    }
    layers.grid += "</g>\n";
}

// The areas over [a, b], between poles and gaps. A stretch that meets a
// pole beyond the plot goes on along the edge up to the pole.
void DrawAreas(const Graph& graph, Layers& layers, Description& description) {
    const std::vector<Sample>& samples = graph.samples;
    const View& view = graph.view;
    const double axisY = graph.frame.Y(Int(0));
    std::vector<Area> areas;
    std::vector<Point> stretch;
    const auto poleBefore = [&](std::size_t i) -> std::optional<Extended> {
        const Extended u = i > 0 ? samples[i - 1].x : view.xl;
        for (Extended pole : graph.poles)
            if (u <= pole && pole <= samples[i].x && view.lo <= pole && pole <= view.hi) return pole;
        return std::nullopt;
    };
    for (std::size_t i = 0; i <= samples.size(); ++i) {
        const bool usable = i < samples.size() && view.lo <= samples[i].x && samples[i].x <= view.hi &&
                            !std::isnan(samples[i].Y);
        const bool pole = i < samples.size() && samples[i].breakBefore;
        if (!stretch.empty() && (!usable || pole)) {
            if (pole && Side(stretch.back().Y) != 0)
                if (const auto x = poleBefore(i)) stretch.push_back({graph.frame.X(*x), stretch.back().Y});
            AreasOf(stretch, axisY, areas);
            stretch.clear();
        }
        if (!usable) continue;
        if (stretch.empty() && pole && Side(samples[i].Y) != 0)
            if (const auto x = poleBefore(i)) stretch.push_back({graph.frame.X(*x), samples[i].Y});
        stretch.push_back({samples[i].X, samples[i].Y});
    }

    bool positive = false, negative = false;
    layers.body += "<g class=\"areas\" stroke=\"none\" fill-opacity=\"0.35\">\n";
    for (const Area& area : areas) {
        (area.positive ? positive : negative) = true;
        layers.body += PolygonElement(area.positive ? "area-positive" : "area-negative",
                                      std::string(" fill=\"") + (area.positive ? kPositiveFill : kNegativeFill) + "\"",
                                      area.points);
    }
    layers.body += "</g>\n";
    if (positive || negative) {
        std::string shading = "The area between the curve and the x axis from a to b is shaded";
        if (positive) shading += " blue above the axis, where F(x)/G(x) is positive";
        if (positive && negative) shading += ", and";
        if (negative) shading += " orange below the axis, where it is negative";
        description.Say(shading + ".");
    }
}

// The x axis where it is in range, the y axis where it is in view, and thin
// lines at a and b.
void DrawAxes(const Graph& graph, Layers& layers) {
    const std::string axisStyle = " stroke=\"#555555\" stroke-width=\"1.2\"";
    const double axisY = graph.frame.Y(Int(0));
    if (axisY >= kTop && axisY <= kBottom) layers.body += LineElement("x-axis", kLeft, axisY, kRight, axisY, axisStyle);
    if (graph.view.xl < Int(0) && Int(0) < graph.view.xr) {
        const double X = graph.frame.X(Int(0));
        layers.body += LineElement("y-axis", X, kTop, X, kBottom, axisStyle);
    }
    for (Extended x : {graph.view.lo, graph.view.hi}) {
        const double X = graph.frame.X(x);
        layers.body += LineElement("limit", X, kTop, X, kBottom, " stroke=\"#777777\" stroke-width=\"1\"");
    }
}

// The curve through the samples, broken at poles and gaps, clipped to the plot.
void DrawCurve(const Graph& graph, Layers& layers, Description& description) {
    const std::vector<Sample>& samples = graph.samples;
    PathData curve(kTop, kBottom);
    bool defined = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        if (!std::isnan(s.Y)) defined = true;
        if (i == 0 || s.breakBefore || std::isnan(s.Y) || std::isnan(samples[i - 1].Y)) {
            curve.Break();
            continue;
        }
        curve.Line({samples[i - 1].X, samples[i - 1].Y}, {s.X, s.Y});
    }
    layers.body += PathElement("curve",
                               std::string(" fill=\"none\" stroke=\"") + kCurveColour +
                                   "\" stroke-width=\"2\" stroke-linejoin=\"round\"",
                               curve.data());
    if (!defined) description.Say("F(x)/G(x) is defined nowhere in view.");
}

// Whether some of the curve lies beyond the vertical range, where it is cut off.
bool LeavesRange(const std::vector<Sample>& samples) {
    for (const Sample& s : samples)
        if (!std::isnan(s.Y) && Side(s.Y) != 0) return true;
    return false;
}

// The Simpson parabolas through each pair of the `parabolas` subintervals of
// [a, b], and the nodes.
void DrawParabolas(const Graph& graph, const engine::Coefficients& k, Extended a, Extended b, int parabolas,
                   Layers& layers, Description& description) {
    if (!(graph.view.lo < graph.view.hi)) return;
    const Extended h = (b - a) / Int(parabolas);
    std::vector<Sample> nodes;
    for (int i = 0; i <= parabolas; ++i) nodes.push_back(SampleAt(k, graph.frame, i == parabolas ? b : a + h * Int(i)));
    PathData path(kTop, kBottom);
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
    layers.body += PathElement("parabolas",
                               std::string(" fill=\"none\" stroke=\"") + kParabolaColour +
                                   "\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\"",
                               path.data());
    layers.body += "<g class=\"nodes\" fill=\"" + std::string(kParabolaColour) + "\">\n";
    for (const Sample& s : nodes)
        if (!std::isnan(s.Y) && Side(s.Y) == 0) layers.body += CircleElement("node", s.X, s.Y, 3);
    layers.body += "</g>\n";
    description.Say("The composite Simpson rule with n = " + std::to_string(parabolas) +
                    " subintervals is drawn over it: " + std::to_string(parabolas / 2) +
                    " parabolas (green, dashed) through its " + std::to_string(parabolas + 1) +
                    " nodes (green dots).");
}

// Each pole a dashed line, labelled above the plot, or inside it below
// the label of a neighbour it would touch.
void DrawPoles(const Graph& graph, Layers& layers, Description& description) {
    std::vector<std::string> texts;
    std::vector<double> rowEnds;  // the right end of the last label in each row
    for (Extended pole : graph.poles) {
        const double X = graph.frame.X(pole);
        const std::string text = "x = " + Shown(pole);
        texts.push_back(text);
        layers.body += LineElement("pole", X, kTop, X, kBottom,
                                   std::string(" stroke=\"") + kPoleColour +
                                       "\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
        const double width = 7.0 * static_cast<double>(text.size());
        const double left = std::clamp(X - width / 2, 4.0, kPictureWidth - 4.0 - width);
        std::size_t row = 0;
        while (row < rowEnds.size() && rowEnds[row] + 6 > left) ++row;
        if (row == rowEnds.size()) rowEnds.push_back(0);
        rowEnds[row] = left + width;
        layers.front += TextElement("pole-label", left + width / 2,
                                    row == 0 ? kTop - 6 : kTop + 16.0 * static_cast<double>(row),
                                    std::string(" fill=\"") + kPoleColour + "\" text-anchor=\"middle\"", text);
    }
    if (graph.poles.empty())
        description.Say("G(x) has no root in view.");
    else
        description.Say("G(x) is zero at " + Sentence(texts) + ", drawn as dashed red vertical lines: F(x)/G(x) has " +
                        (graph.poles.size() == 1 ? "a pole there" : "poles there") + " unless F(x) vanishes there too.");
}

// The plot of a drawable view: the graph in every layer, each part said in words.
void DrawPlot(const PictureRequest& request, const View& view, int parabolas, Layers& layers,
              Description& description) {
    const CalculationInputs& problem = request.problem;
    const engine::Coefficients k = CoefficientsOf(problem);
    const Graph graph = SampleGraph(k, view, request.poles);
    description.Say("The graph of F(x)/G(x) for x from " + Shown(view.xl) + " to " + Shown(view.xr) +
                    ", with a and b marked by thin vertical lines.");
    DrawGrid(graph, layers);
    DrawAreas(graph, layers, description);
    DrawAxes(graph, layers);
    DrawCurve(graph, layers, description);
    DrawParabolas(graph, k, problem.a, problem.b, parabolas, layers, description);
    DrawPoles(graph, layers, description);
    description.Say("The vertical axis runs from " + Shown(graph.range.bottom, 3) + " to " +
                    Shown(graph.range.top, 3) +
                    (LeavesRange(graph.samples) ? "; the curve goes beyond it and is cut off there." : "."));
}

// The whole document: the heading line with the inputs and the result, the
// plot (or why there is none), its <title> and the description.
std::string Document(const PictureRequest& request, int parabolas) {
    const CalculationInputs& problem = request.problem;
    const std::string& result = request.result;
    const std::string& error = request.error;
    const std::string fText = PolynomialText(problem.c, problem.d, problem.e, problem.f);
    const std::string gText = PolynomialText(problem.p, problem.q, problem.r, problem.t);
    Description description;
    Layers layers;
    if (!result.empty())
        description.Say("The calculated integral from a = " + Shown(problem.a) + " to b = " + Shown(problem.b) +
                        " is " + result + ".");
    else if (!error.empty())
        description.Say("The calculation ended with the error: " + error + ".");
    const View view = ViewOf(problem.a, problem.b);
    if (view.drawable)
        DrawPlot(request, view, parabolas, layers, description);
    else
        description.Say("The interval from a to b is too wide or too narrow to be drawn.");

    // A dot between the parts: viewers fold runs of blanks, even wide ones.
    const std::string gap = " \u00B7 ";
    std::string heading = "F(x) = " + fText + gap + "G(x) = " + gText + gap + "a = " + Shown(problem.a) + gap +
                          "b = " + Shown(problem.b);
    if (!result.empty())
        heading += gap + "INTEGRALE = " + result;
    else if (!error.empty())
        heading += gap + "INTEGRALE: " + error;
    // A smaller font where the line would not fit.
    const double headingSize = std::clamp(760.0 / (0.58 * static_cast<double>(heading.size())), 8.0, 14.0);

    const std::string width = std::to_string(kPictureWidth), height = std::to_string(kPictureHeight);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\" width=\"" + width +
           "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height +
           "\" role=\"img\" aria-labelledby=\"title desc\" font-family=\"" + kFont + "\" font-size=\"12\">\n";
    svg += "<title id=\"title\">" +
           Escape("The integrand F(x)/G(x) = (" + fText + ")/(" + gText + ") from x = " + Shown(problem.a) +
                  " to x = " + Shown(problem.b)) +
           "</title>\n";
    svg += "<desc id=\"desc\">" + Escape(description.text()) + "</desc>\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + width + "\" height=\"" + height + "\" fill=\"#ffffff\"/>\n";
    svg += TextElement("heading", 20, 26,
                       " font-size=\"" + Num(headingSize) + "\" font-weight=\"bold\" fill=\"#222222\"", heading);
    svg += layers.grid + layers.body;
    svg += "<rect class=\"frame\" x=\"" + Num(kLeft) + "\" y=\"" + Num(kTop) + "\" width=\"" + Num(kPlotWidth) +
           "\" height=\"" + Num(kBottom - kTop) + "\" fill=\"none\" stroke=\"#333333\"/>\n";
    svg += layers.front;
    svg += TextElement("x-name", kRight, kBottom + 38, " text-anchor=\"end\" font-style=\"italic\"", "x");
    svg += "</svg>\n";
    return svg;
}

// A root of G as an extended value: its first 19 digits, which an extended
// significand holds exactly, scaled by their power of ten as the program
// scales a typed number (within a unit or two of the last place); nothing
// beyond the scaling's range.
std::optional<Extended> PolePosition(const exact::Decimal& root) {
    const exact::ScaledInteger n = root.ToScaledInteger(19);
    if (n.power <= -kScaleLimit || n.power >= kScaleLimit) return std::nullopt;
    const Extended v = ScaleByPowerOfTen(Extended::FromUnsigned(n.significand), static_cast<std::int32_t>(n.power));
    return n.negative ? -v : v;
}

}  // namespace

std::vector<Extended> PolesOf(const exact::Integral& integral) {
    std::vector<Extended> poles;
    for (const exact::Root& root : integral.roots) {
        if (!root.IsReal()) continue;
        const std::optional<Extended> x = PolePosition(root.real);
        if (x && IsFinite(*x)) poles.push_back(*x);
    }
    return poles;
}

int DefaultParabolas(const CalculationInputs& problem, std::int32_t lastCount) {
    const View view = ViewOf(problem.a, problem.b);
    if (!view.drawable) return 4;
    const double share = ToDouble((view.hi - view.lo) / (view.xr - view.xl));
    int best = 4;
    for (int n = 8; n <= kMaxParabolas && n <= lastCount; n *= 2)
        if (2 * share * kPlotWidth / n >= kMinParabolaPixels) best = n;
    return best;
}

std::string PictureSvg(const PictureRequest& request) {
    if (request.parabolas != 0 &&
        (request.parabolas < kMinParabolas || request.parabolas > kMaxParabolas || request.parabolas % 2 != 0))
        throw ERangeError(std::string(LoadMessage(msg::kRangeError)));
    const int parabolas =
        request.parabolas != 0 ? request.parabolas : DefaultParabolas(request.problem, request.lastCount);
    std::string svg = Document(request, parabolas);
    fpu::ClearFlags();  // the masked operations' flags are nobody's faults
    return svg;
}

}  // namespace simps::plot
