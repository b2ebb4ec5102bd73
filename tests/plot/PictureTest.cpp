// The picture, checked for what it shows rather than for its bytes: it is
// well-formed XML; where the axes' own numbers put a value, the poles, the
// peaks, the shaded areas and the Simpson nodes are there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "SvgReader.h"
#include "command/ExactReport.h"
#include "numeric/DecimalSeparator.h"
#include "numeric/Errors.h"
#include "numeric/TextToNumber.h"
#include "plot/Picture.h"

namespace simps {
namespace {

using test::FindAll;
using test::Point;
using test::XmlElement;

// Outside ASCII, so it takes several bytes in the label strings; LabelValue therefore matches it
// as a substring and not as a single char.
const char* const kMinusSign = "\u2212";

// c d e f p q r t a b as typed, with "." as the separator.
CalculationInputs ProblemOf(const std::vector<const char*>& texts) {
    // The separator is global state that TextToNumber reads, and this call leaves it at "." after
    // returning. A test that wants another separator has to set it after calling ProblemOf.
    SetDecimalSeparator('.');
    CalculationInputs problem;
    // The order of these pointers is the order of the texts: entries 0 to 3 are the coefficients
    // of F, 4 to 7 those of G, 8 and 9 the limits. The loop below reads ten texts without looking
    // at the vector's size, so a shorter list would be read past its end.
    Extended* const fields[] = {&problem.c, &problem.d, &problem.e, &problem.f, &problem.p,
                                &problem.q, &problem.r, &problem.t, &problem.a, &problem.b};
    for (std::size_t i = 0; i < 10; ++i) *fields[i] = TextToNumber(texts[i]);
    problem.eps = TextToNumber("1e-2");
    return problem;
}

// The value of F/G in double, for the signs the test expects.
double ValueAt(const std::vector<const char*>& texts, double x) {
    auto number = [](const char* text) { return std::strtod(text, nullptr); };
    // Horner's scheme, with the highest power first. For kPole at x = 0.8 this gives f = 1 and g =
    // 0.8 - 0.3 = 0.5, so the value is 2.
    const double f = ((number(texts[0]) * x + number(texts[1])) * x + number(texts[2])) * x + number(texts[3]);
    const double g = ((number(texts[4]) * x + number(texts[5])) * x + number(texts[6])) * x + number(texts[7]);
    return f / g;
}

// 1/(x - 0.3) over [0, 1]: a simple pole inside the interval, negative to its left and positive to
// its right.
const std::vector<const char*> kPole = {"0", "0", "0", "1", "0", "0", "1", "-0.3", "0", "1"};
// The denominator is (x - 0.3)^2 + 1e-12, which stays above zero: a spike that looks like a pole
// but is none.
const std::vector<const char*> kPeak = {"0", "0", "0", "1e-6", "0", "1", "-0.6", "0.090000000001", "0", "1"};
// 1/x over [1, 2], smooth and without a pole; its integral is ln 2, about 0.69.
const std::vector<const char*> kReciprocal = {"0", "0", "0", "1", "0", "0", "1", "0", "1", "2"};
// The denominator x^3 - 0.5x = x(x^2 - 0.5) vanishes at 0 and at plus and minus the square root of
// 0.5, about 0.7071, well inside [-2, 2].
const std::vector<const char*> kThreePoles = {"1", "0", "-2", "0.5", "1", "0", "-0.5", "0", "-2", "2"};

// The picture's text together with the tree parsed from it. The root is null if the text did not
// parse, so tests assert it before they follow it.
struct Drawn {
    std::string svg;
    std::unique_ptr<XmlElement> root;
};

// Takes the path from problem to parsed picture: the exact solution supplies the poles, PictureSvg
// the text, XmlReader the tree. With parabolas at 0 the picture picks the number of subintervals
// itself, guided by lastCount. The result is handed over as text and need not be the integral of
// the problem drawn.
Drawn Draw(const CalculationInputs& problem, int parabolas = 0, std::int32_t lastCount = 4096,
           const std::string& result = "0.69") {
    plot::PictureRequest request;
    request.problem = problem;
    request.poles = plot::PolesOf(SolveExactly(problem));
    request.parabolas = parabolas;
    request.lastCount = lastCount;
    request.result = result;
    Drawn drawn;
    drawn.svg = plot::PictureSvg(request);
    std::string error;
    drawn.root = test::XmlReader::Parse(drawn.svg, error);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns one. The failure is recorded here, and the caller has to stop on the
    // null root.
    EXPECT_TRUE(drawn.root) << error;
    return drawn;
}

// A label's number: the separator in force and the minus sign read back.
double LabelValue(const std::string& label) {
    const std::string_view minus = kMinusSign;
    std::string text;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label.compare(i, minus.size(), minus) == 0) {
            text += '-';
            // Skips the rest of the sign's bytes; the loop's own increment takes the last step.
            // With a three-byte sign at index 0, i becomes 2 here and 3 at the next pass.
            i += minus.size() - 1;
        } else {
            text += label[i] == DecimalSeparator() ? '.' : label[i];
        }
    }
    const char* p = text.data();
    // A label that cannot be read becomes NaN, which spreads through the axis map and fails the
    // EXPECT_NEAR checks that use it, where a 0 might pass for a real value.
    return test::ReadNumber(p, text.data() + text.size()).value_or(std::nan(""));
}

// Where the axis numbers put values: pixel = offset + scale * value, from the
// first and the last label of the axis.
struct AxisMap {
    // Pixels grow downwards in SVG, so the scale of a y axis is negative and a larger value has a
    // smaller pixel. With the default scale of 0, Value divides by zero and gives infinity or NaN.
    double offset = 0, scale = 0;
    double Pixel(double value) const { return offset + scale * value; }
    double Value(double pixel) const { return (pixel - offset) / scale; }
};

// Derives the map from two labels, the outermost ones, so that rounding in their printed positions
// weighs least on the scale. If 0 stood at pixel 50 and 1 at pixel 650, the scale would be 600,
// the offset 50, and 0.3 would lie at 230. The two labels must show different values, or the
// division has a zero divisor.
AxisMap AxisOf(const XmlElement& root, const std::string& cls, const std::string& coordinate) {
    const auto labels = FindAll(root, "text", cls);
    EXPECT_GE(labels.size(), 2u) << cls;
    // The expectation above does not end the function, so this return keeps front() and back()
    // away from an empty list.
    if (labels.size() < 2) return {};
    const XmlElement& first = *labels.front();
    const XmlElement& last = *labels.back();
    const double v0 = LabelValue(first.text), v1 = LabelValue(last.text);
    // y labels sit 4 units below their tick, to centre the digits on it
    const double shift = coordinate == "y" ? -4 : 0;
    const double p0 = first.Number(coordinate) + shift, p1 = last.Number(coordinate) + shift;
    AxisMap map;
    map.scale = (p1 - p0) / (v1 - v0);
    map.offset = p0 - map.scale * v0;
    return map;
}

// Gives the curve as separate runs of points. Tests look at segments within a run, so a gap
// between two runs, as at a pole, does not count as a line drawn across it.
std::vector<std::vector<Point>> Curve(const XmlElement& root) {
    const auto curves = FindAll(root, "path", "curve");
    EXPECT_EQ(curves.size(), 1u);
    if (curves.empty()) return {};
    const auto paths = test::ReadPath(curves[0]->Attribute("d"));
    EXPECT_TRUE(paths) << "path data with other commands than M and L";
    return paths.value_or(std::vector<std::vector<Point>>{});
}

// Checks the structure that has to hold whatever the input: a single title, description and
// heading, with their fixed wording. The degenerate problems matter most here, since SolveExactly
// and PictureSvg both have to come through them with a result that parses.
TEST(Picture, WellFormedWithTitleAndDescriptionForEveryKindOfInput) {
    const std::vector<std::vector<const char*>> problems = {
        kPole, kPeak, kReciprocal, kThreePoles,
        {"0", "0", "0", "1", "0", "0", "0", "0", "1", "2"},               // G = 0: defined nowhere
        {"0", "0", "0", "0", "0", "0", "0", "0", "1", "2"},               // 0/0 everywhere
        {"0", "0", "0", "1", "0", "0", "1", "0", "1", "1"},               // a = b
        {"0", "0", "0", "1", "0", "0", "1", "0", "0", "0"},               // a = b at the pole
        {"0", "0", "0", "1", "0", "0", "1", "0", "2", "1"},               // a > b
        {"0", "0", "0", "1", "1", "0", "0", "0", "-1", "1"},              // 1/x^3: odd pole
        {"0", "0", "0", "1", "0", "1", "0", "0", "-1", "1"},              // 1/x^2: even pole
        {"0", "1", "-0.6", "0.09", "0", "1", "-0.6", "0.09", "0", "1"},   // (x-0.3)^2 / (x-0.3)^2
        {"1e4000", "0", "0", "0", "0", "0", "0", "1e4000", "1", "2"},     // huge coefficients
        {"1e-4000", "0", "0", "1e-4000", "0", "0", "1e-4000", "0", "1", "2"},
        {"0", "0", "0", "1", "0", "0", "1", "0", "1", "1.000000000000000001"},  // narrower than a double sees
        {"1", "0", "0", "0", "0", "0", "0", "1", "-1e4000", "1e4000"},    // values beyond double's range
        {"0", "0", "0", "1", "0", "0", "1", "0", "-1e4932", "1e4932"},    // a width that overflows
        {"1", "2", "3", "4", "5", "6", "7", "8", "-1e300", "1e-300"},
    };
    for (const auto& texts : problems) {
        SCOPED_TRACE(std::string(texts[0]) + " " + texts[3] + " / " + texts[6] + " " + texts[7] + " on " + texts[8] +
                     " .. " + texts[9]);
        const Drawn drawn = Draw(ProblemOf(texts));
        ASSERT_TRUE(drawn.root);
        EXPECT_EQ(drawn.root->name, "svg");
        EXPECT_EQ(drawn.root->Attribute("xmlns"), "http://www.w3.org/2000/svg");
        const auto titles = FindAll(*drawn.root, "title");
        const auto descs = FindAll(*drawn.root, "desc");
        ASSERT_EQ(titles.size(), 1u);
        ASSERT_EQ(descs.size(), 1u);
        EXPECT_NE(titles[0]->text.find("F(x)/G(x)"), std::string::npos) << titles[0]->text;
        EXPECT_GT(descs[0]->text.size(), 60u) << descs[0]->text;
        const auto headings = FindAll(*drawn.root, "text", "heading");
        ASSERT_EQ(headings.size(), 1u);
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix.
        EXPECT_EQ(headings[0]->text.rfind("F(x) = ", 0), 0u) << headings[0]->text;
    }
}

TEST(Picture, APoleIsADashedLineThatNoSegmentCrosses) {
    struct Case {
        const char* name;
        std::vector<const char*> texts;
        // Poles in ascending order: the lines and labels found in the picture are compared with
        // them index by index.
        std::vector<double> poles;
        std::vector<const char*> labels;
    };
    const Case cases[] = {
        {"1/(x - 0.3) on [0, 1]", kPole, {0.3}, {"x = 0.3"}},
        {"three poles", kThreePoles, {-std::sqrt(0.5), 0, std::sqrt(0.5)},
         {"x = \u22120.707106781186548", "x = 0", "x = 0.707106781186548"}},
        {"1/x^2 on [-1, 1]", {"0", "0", "0", "1", "0", "1", "0", "0", "-1", "1"}, {0}, {"x = 0"}},
        {"a pole at a", {"0", "0", "0", "1", "0", "0", "1", "-1", "1", "2"}, {1}, {"x = 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn drawn = Draw(ProblemOf(c.texts));
        ASSERT_TRUE(drawn.root);
        const AxisMap x = AxisOf(*drawn.root, "x-label", "x");
        const auto lines = FindAll(*drawn.root, "line", "pole");
        ASSERT_EQ(lines.size(), c.poles.size());
        const auto labels = FindAll(*drawn.root, "text", "pole-label");
        ASSERT_EQ(labels.size(), c.poles.size());
        for (std::size_t i = 0; i < c.poles.size(); ++i) {
            const double X = x.Pixel(c.poles[i]);
            // The expected position comes from the axis labels and not from the drawing's internal
            // scale, so a pole line that disagrees with the printed numbers fails.
            EXPECT_NEAR(lines[i]->Number("x1"), X, 0.05) << "pole " << c.poles[i];
            EXPECT_NEAR(lines[i]->Number("x2"), X, 0.05);
            EXPECT_FALSE(lines[i]->Attribute("stroke-dasharray").empty()) << "not dashed";
            EXPECT_EQ(labels[i]->text, c.labels[i]);
            // Counts of curve segments that end within 20 pixels of the pole, on its left and on
            // its right.
            int left = 0, right = 0;
            for (const auto& path : Curve(*drawn.root)) {
                for (std::size_t j = 1; j < path.size(); ++j) {
                    const double x0 = std::min(path[j - 1].x, path[j].x), x1 = std::max(path[j - 1].x, path[j].x);
                    // A segment crosses if it starts more than 0.01 left of the pole and ends more
                    // than 0.01 right of it. The margin lets a segment touch the pole's line
                    // without failing.
                    EXPECT_FALSE(x0 < X - 0.01 && x1 > X + 0.01)
                        << "a segment from x = " << x.Value(x0) << " to x = " << x.Value(x1) << " crosses the pole";
                    left += x1 <= X && x1 > X - 20;
                    right += x0 >= X && x0 < X + 20;
                }
            }
            // Without this, an empty curve would pass the crossing check. The sum is tested and
            // not both sides, because a pole at a, as for 1/(x - 1) on [1, 2], has curve on its
            // right only.
            EXPECT_GT(left + right, 0) << "no curve near the pole";
        }
    }
}

TEST(Picture, ANarrowPeakReachesItsHeight) {
    // 1e-6 / ((x - 0.3)^2 + 1e-12): 1e6 at x = 0.3, half of it 1e-6 away,
    // where a pixel is 1.6e-3 wide.
    const Drawn drawn = Draw(ProblemOf(kPeak));
    ASSERT_TRUE(drawn.root);
    const AxisMap y = AxisOf(*drawn.root, "y-label", "y");
    const AxisMap x = AxisOf(*drawn.root, "x-label", "x");
    // The highest point has the smallest pixel y, so the search starts from a huge number and goes
    // down.
    double top = 1e300, topX = 0;
    for (const auto& path : Curve(*drawn.root))
        for (const Point& p : path)
            if (p.y < top) {
                top = p.y;
                topX = p.x;
            }
    const double pixel = std::fabs(1 / y.scale);  // a pixel's height in values
    // One pixel of height is allowed. Sampling the function once per pixel column could miss the
    // spike almost entirely, so this passes only if the curve has a point very near x = 0.3.
    EXPECT_NEAR(y.Value(top), 1e6, pixel) << "the curve's highest point";
    EXPECT_NEAR(x.Value(topX), 0.3, 1.0 / x.scale);
    // The denominator never reaches zero, so the steep spike must not be marked as a pole.
    EXPECT_TRUE(FindAll(*drawn.root, "line", "pole").empty());
}

// Ties three things together: the class of an area, the side of the x axis it lies on, and the
// sign of F/G computed separately by ValueAt.
TEST(Picture, ShadedAreasHaveTheSignOfTheFunction) {
    struct Case {
        const char* name;
        std::vector<const char*> texts;
        // The colour follows the sign of the function and not that of the integral: 1/x from 2 to
        // 1 has a negative integral, yet a positive area is expected.
        bool positive, negative;  // the areas expected
    };
    const Case cases[] = {
        {"1/(x - 0.3) on [0, 1]", kPole, true, true},
        {"x - 1.5 on [1, 2]", {"0", "0", "1", "-1.5", "0", "0", "0", "1", "1", "2"}, true, true},
        {"x^3 - x on [-1.5, 1.5]", {"1", "0", "-1", "0", "0", "0", "0", "1", "-1.5", "1.5"}, true, true},
        {"-1/x on [1, 2]", {"0", "0", "0", "-1", "0", "0", "1", "0", "1", "2"}, false, true},
        {"1/x on [2, 1]", {"0", "0", "0", "1", "0", "0", "1", "0", "2", "1"}, true, false},
        {"three poles", kThreePoles, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn drawn = Draw(ProblemOf(c.texts));
        ASSERT_TRUE(drawn.root);
        const AxisMap x = AxisOf(*drawn.root, "x-label", "x");
        const auto axes = FindAll(*drawn.root, "line", "x-axis");
        ASSERT_EQ(axes.size(), 1u);
        const double axisY = axes[0]->Number("y1");
        const double a = std::strtod(c.texts[8], nullptr), b = std::strtod(c.texts[9], nullptr);
        // Ordered by size, because one case has a > b.
        const double lo = x.Pixel(std::min(a, b)), hi = x.Pixel(std::max(a, b));
        bool positive = false, negative = false;
        // Sum of the areas' widths in pixels, compared at the end with the width of [a, b].
        double covered = 0;
        for (const XmlElement* polygon : FindAll(*drawn.root, "polygon")) {
            const std::string cls = polygon->Attribute("class");
            ASSERT_TRUE(cls == "area-positive" || cls == "area-negative") << cls;
            const bool up = cls == "area-positive";
            (up ? positive : negative) = true;
            const std::vector<Point> points = test::ReadPoints(polygon->Attribute("points"));
            ASSERT_GE(points.size(), 3u);
            double left = 1e9, right = -1e9;
            for (const Point& p : points) {
                // Above the axis means a smaller y. Points on the axis itself belong to both kinds
                // of area, hence the comparison with equality and a little slack.
                EXPECT_TRUE(up ? p.y <= axisY + 0.011 : p.y >= axisY - 0.011) << cls << " at y " << p.y;
                EXPECT_GE(p.x, lo - 0.011);
                EXPECT_LE(p.x, hi + 0.011);
                left = std::min(left, p.x);
                right = std::max(right, p.x);
            }
            covered += right - left;
            // Inside the area, away from its ends, the function has its sign.
            for (double t : {0.25, 0.5, 0.75}) {
                // Takes the sample's pixel back to x through the axis labels. For x - 1.5 on [1,
                // 2], the negative area spans 1 to 1.5, so the samples fall near 1.125, 1.25 and
                // 1.375, where the function is below zero.
                const double v = ValueAt(c.texts, x.Value(left + t * (right - left)));
                // In an area of two pixels or less, a small error in position could move a sample
                // past the point where the sign changes.
                if (right - left > 2) {
                    EXPECT_EQ(v > 0, up) << cls << " at x = " << x.Value(left + t * (right - left));
                }
            }
        }
        EXPECT_EQ(positive, c.positive);
        EXPECT_EQ(negative, c.negative);
        EXPECT_GT(covered, 0.98 * (hi - lo)) << "the areas leave [a, b] partly bare";
        // The lower bound finds gaps, this upper one finds overlaps: areas lying over one another
        // are counted twice and push the sum beyond the interval's width.
        EXPECT_LT(covered, hi - lo + 0.05);
    }
}

TEST(Picture, NumbersUseTheSeparatorInForce) {
    // The limits and the pole at 0.3 have fractions, so the separator has to appear in the heading
    // and in the pole's label.
    const std::vector<const char*> texts = {"0", "0", "0", "1", "0", "0", "1", "-0.3", "0.25", "1.5"};
    // Built before the loop, because ProblemOf sets the separator back to "." and would undo the
    // one under test.
    const CalculationInputs problem = ProblemOf(texts);
    for (char separator : {',', '.'}) {
        SCOPED_TRACE(std::string("separator ") + separator);
        SetDecimalSeparator(separator);
        const Drawn drawn = Draw(problem, 0, 4096, separator == ',' ? "1,08" : "1.08");
        ASSERT_TRUE(drawn.root);
        const char other = separator == ',' ? '.' : ',';
        // Counts labels that contain the separator. If the labels were whole numbers, the search
        // for the wrong separator would find nothing and prove nothing.
        int fractions = 0;
        for (const std::string cls : {"x-label", "y-label", "pole-label"}) {
            for (const XmlElement* label : FindAll(*drawn.root, "text", cls)) {
                EXPECT_EQ(label->text.find(other), std::string::npos) << cls << ": " << label->text;
                fractions += label->text.find(separator) != std::string::npos;
            }
        }
        EXPECT_GE(fractions, 3);
        const std::string heading = FindAll(*drawn.root, "text", "heading")[0]->text;
        EXPECT_NE(heading.find(std::string("x \u2212 0") + separator + "3"), std::string::npos) << heading;
        EXPECT_NE(heading.find(std::string("a = 0") + separator + "25"), std::string::npos) << heading;
        EXPECT_NE(heading.find(std::string("b = 1") + separator + "5"), std::string::npos) << heading;
        EXPECT_EQ(FindAll(*drawn.root, "text", "pole-label")[0]->text, std::string("x = 0") + separator + "3");
    }
    // The separator outlives the test, so "." is what it leaves behind.
    SetDecimalSeparator('.');
}

TEST(Picture, SimpsonNodesLieOnTheCurve) {
    // 1/x over [1, 2] with 8 subintervals: nodes at 1 + i/8, values 8/(8 + i).
    const Drawn drawn = Draw(ProblemOf(kReciprocal), 8);
    ASSERT_TRUE(drawn.root);
    const AxisMap x = AxisOf(*drawn.root, "x-label", "x");
    const AxisMap y = AxisOf(*drawn.root, "y-label", "y");
    const auto nodes = FindAll(*drawn.root, "circle", "node");
    // Eight subintervals have nine end points. They are expected from left to right: node 4 sits
    // at x = 1.5 with the value 8/12, about 0.667.
    ASSERT_EQ(nodes.size(), 9u);
    for (int i = 0; i <= 8; ++i) {
        EXPECT_NEAR(nodes[static_cast<std::size_t>(i)]->Number("cx"), x.Pixel(1 + i / 8.0), 0.05) << i;
        EXPECT_NEAR(nodes[static_cast<std::size_t>(i)]->Number("cy"), y.Pixel(8.0 / (8 + i)), 0.05) << i;
    }
    const auto parabolas = FindAll(*drawn.root, "path", "parabolas");
    ASSERT_EQ(parabolas.size(), 1u);
    // A Simpson parabola spans two subintervals, so 8 of them give 4 separate pieces of path.
    EXPECT_EQ(test::ReadPath(parabolas[0]->Attribute("d")).value_or(std::vector<std::vector<Point>>{}).size(), 4u);

    // By default: the most subintervals the calculation passed that stay 24 pixels apart.
    EXPECT_EQ(FindAll(*Draw(ProblemOf(kReciprocal), 0, 4096).root, "circle", "node").size(), 33u);
    // The last count only limits the choice: 4096 leaves the spacing to decide, which gives 32,
    // while 16 and 8 are taken as they are. With a last count of 0 the answer is still 4.
    EXPECT_EQ(plot::DefaultParabolas(ProblemOf(kReciprocal), 4096), 32);
    EXPECT_EQ(plot::DefaultParabolas(ProblemOf(kReciprocal), 16), 16);
    EXPECT_EQ(plot::DefaultParabolas(ProblemOf(kReciprocal), 8), 8);
    EXPECT_EQ(plot::DefaultParabolas(ProblemOf(kReciprocal), 0), 4);
    // Negative and odd counts are refused, and so are 66 and 128. Zero is not in the list because
    // it asks for the default.
    for (int wrong : {-2, 1, 3, 66, 128}) {
        plot::PictureRequest request;
        request.problem = ProblemOf(kReciprocal);
        request.parabolas = wrong;
        EXPECT_THROW(plot::PictureSvg(request), ERangeError) << wrong;
    }
}

TEST(Picture, TheWordsSayWhatItShows) {
    const Drawn done = Draw(ProblemOf(kPole), 0, 4096, "0.69");
    const std::string desc = FindAll(*done.root, "desc")[0]->text;
    const std::string title = FindAll(*done.root, "title")[0]->text;
    EXPECT_NE(title.find("(1)/(x \u2212 0.3)"), std::string::npos) << title;
    // Phrases that the description must contain: the result as passed in, the pole, the meaning of
    // both colours, the default number of subintervals and the note about the cut.
    for (const char* words : {"is 0.69", "x = 0.3", "pole", "blue above the axis", "orange below the axis",
                              "n = 32", "cut off"})
        EXPECT_NE(desc.find(words), std::string::npos) << words << " not in: " << desc;

    // Filled in by hand because Draw has no parameter for an error. The result stays unset, and
    // the error's text has to turn up in the description and in the heading.
    plot::PictureRequest failed;
    failed.problem = ProblemOf(kPole);
    failed.poles = plot::PolesOf(SolveExactly(failed.problem));
    failed.error = "Floating point division by zero";
    std::string error;
    const auto root = test::XmlReader::Parse(plot::PictureSvg(failed), error);
    ASSERT_TRUE(root) << error;
    EXPECT_NE(FindAll(*root, "desc")[0]->text.find("ended with the error: Floating point division by zero"),
              std::string::npos);
    EXPECT_NE(FindAll(*root, "text", "heading")[0]->text.find("INTEGRALE: Floating point division by zero"),
              std::string::npos);
}

// The picture tests rely on the reader to reject malformed text, so the reader is tested too. The
// inputs cover an unclosed element, a wrong end tag, a repeated and an unquoted attribute, an
// entity XML does not predefine, a bare ampersand, two roots, crossed nesting and text without an
// element.
TEST(SvgReader, RefusesWhatIsNotWellFormed) {
    for (const char* bad : {"<svg>", "<svg></g>", "<svg a=\"1\" a=\"2\"/>", "<svg a=1/>", "<svg>&nbsp;</svg>",
                            "<svg>a & b</svg>", "<svg/><svg/>", "<svg><g></svg></g>", "text"}) {
        std::string error;
        EXPECT_FALSE(test::XmlReader::Parse(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    std::string error;
    // The opposite case: a declaration and a comment before the root, an attribute in single
    // quotes, and entities that must come back decoded in attributes and in text.
    const auto root = test::XmlReader::Parse("<?xml version=\"1.0\"?>\n<!-- c --><svg a='&lt;1&gt;'><t>x &amp; y</t></svg>",
                                             error);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(root->Attribute("a"), "<1>");
    EXPECT_EQ(root->children[0]->text, "x & y");
}

}  // namespace
}  // namespace simps
