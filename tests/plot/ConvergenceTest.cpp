// The convergence picture, checked for what it shows: it is well-formed
// XML; where the axes' own decade labels put the drawn errors, they fall with
// the slope that Simpson's rule gives; exact values sit on the bottom edge;
// the stop and the first true error below eps are marked where they happened;
// a divergent integral has no true error, and the picture says why.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SvgReader.h"
#include "command/CalculationSession.h"
#include "command/MapFields.h"
#include "numeric/DecimalSeparator.h"
#include "plot/Convergence.h"

namespace simps {
namespace {

using test::FindAll;
using test::XmlElement;

// Runs a session on {c, d, e, f, p, q, r, t, a, b, eps} ("" leaves a field
// empty) and draws its convergence picture.
struct Drawn {
    CalculationSession session;
    std::string svg;
    std::unique_ptr<XmlElement> root;

    explicit Drawn(std::initializer_list<const char*> texts) {
        static constexpr Field kOrder[] = {Field::C, Field::D, Field::E, Field::F, Field::P, Field::Q,
                                           Field::R, Field::T, Field::A, Field::B, Field::Eps};
        SetDecimalSeparator('.');
        test::MapFields fields;
        int i = 0;
        for (const char* text : texts) {
            if (*text) fields.texts[kOrder[i]] = text;
            ++i;
        }
        CalculationView view;
        session.Run(fields, view);
        svg = plot::ConvergenceSvg(session.Convergence());
        std::string error;
        root = test::XmlReader::Parse(svg, error);
        EXPECT_TRUE(root) << error;
    }

    std::vector<const XmlElement*> All(const std::string& name, const std::string& cls = {}) const {
        return root ? FindAll(*root, name, cls) : std::vector<const XmlElement*>{};
    }
    std::string Desc() const { return All("desc")[0]->text; }
};

// The exponent of a decade label: "1", "10", "10²", "10⁻¹⁴".
int DecadeOf(const std::string& label) {
    if (label == "1") return 0;
    static const std::map<std::string, int> kDigits = {
        {"\u2070", 0}, {"\u00B9", 1}, {"\u00B2", 2}, {"\u00B3", 3}, {"\u2074", 4},
        {"\u2075", 5}, {"\u2076", 6}, {"\u2077", 7}, {"\u2078", 8}, {"\u2079", 9}};
    EXPECT_EQ(label.substr(0, 2), "10") << label;
    std::string rest = label.substr(2);
    if (rest.empty()) return 1;
    int sign = 1;
    if (rest.rfind("\u207B", 0) == 0) {
        sign = -1;
        rest = rest.substr(3);
    }
    int value = 0;
    for (std::size_t i = 0; i < rest.size();) {
        const std::size_t length = static_cast<unsigned char>(rest[i]) == 0xC2 ? 2 : 3;
        const auto digit = kDigits.find(rest.substr(i, length));
        EXPECT_NE(digit, kDigits.end()) << label;
        if (digit == kDigits.end()) return 0;
        value = value * 10 + digit->second;
        i += length;
    }
    return sign * value;
}

// The map from pixels back to decades, read from the labels of an axis:
// value = first + (pixel - at) / perDecade.
struct Axis {
    double at = 0, perDecade = 1;
    int first = 0;
    double Decades(double pixel) const { return first + (pixel - at) / perDecade; }
};

Axis AxisFrom(const Drawn& drawn, const std::string& cls, const char* coordinate, double offset) {
    const std::vector<const XmlElement*> labels = drawn.All("text", cls);
    EXPECT_GE(labels.size(), 2u) << cls;
    if (labels.size() < 2) return {};
    const XmlElement& a = *labels.front();
    const XmlElement& b = *labels.back();
    Axis axis;
    axis.first = DecadeOf(a.text);
    axis.at = a.Number(coordinate) + offset;
    axis.perDecade = (b.Number(coordinate) + offset - axis.at) / (DecadeOf(b.text) - axis.first);
    return axis;
}

struct Value {
    double logN, logSize;
};

// The drawn true errors (squares), as decades of n and of their size.
std::vector<Value> TrueErrorsDrawn(const Drawn& drawn) {
    const Axis x = AxisFrom(drawn, "x-label", "x", 0);
    const Axis y = AxisFrom(drawn, "y-label", "y", -4);  // a label's baseline is 4 below its value
    std::vector<Value> values;
    for (const XmlElement* square : drawn.All("rect", "true-error"))
        values.push_back({x.Decades(square->Number("x") + 3.5), y.Decades(square->Number("y") + 3.5)});
    return values;
}

// The slope of the least-squares line through the values whose size is
// above 1e-16 (clear of rounding), less the first and the last of them.
double MiddleSlope(const std::vector<Value>& all) {
    std::vector<Value> values;
    for (const Value& v : all)
        if (v.logSize > -16) values.push_back(v);
    EXPECT_GE(values.size(), 5u);
    if (values.size() < 3) return NAN;
    double sx = 0, sy = 0, sxx = 0, sxy = 0, count = 0;
    for (std::size_t i = 1; i + 1 < values.size(); ++i) {
        sx += values[i].logN;
        sy += values[i].logSize;
        sxx += values[i].logN * values[i].logN;
        sxy += values[i].logN * values[i].logSize;
        ++count;
    }
    return (count * sxy - sx * sy) / (count * sxx - sx * sx);
}

TEST(ConvergencePicture, TheTrueErrorsFallWithSimpsonsSlope) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> texts;
        double slope;
    };
    // 1/(1 + x^2) on [0, 1]: its third derivative, 24x(1 - x^2)/(1 + x^2)^4,
    // is 0 at both ends, so the h^4 term of Simpson's error cancels and the
    // error falls as h^6.
    const Case cases[] = {
        {"1/(1 + x) on [0, 1]", {"", "", "", "1", "", "", "1", "1", "0", "1", "1e-14"}, -4},
        {"1/(1 + x^2) on [0, 2]", {"", "", "", "1", "", "1", "", "1", "0", "2", "1e-14"}, -4},
        {"(x + 2)/(x^2 + 3x + 5) on [-1, 2]", {"", "", "1", "2", "", "1", "3", "5", "-1", "2", "1e-14"}, -4},
        {"1/(1 + x^2) on [0, 1]", {"", "", "", "1", "", "1", "", "1", "0", "1", "1e-14"}, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn drawn(c.texts);
        const std::vector<Value> values = TrueErrorsDrawn(drawn);
        ASSERT_EQ(values.size(), drawn.session.record().rows().size()) << "a square for each row";
        EXPECT_NEAR(MiddleSlope(values), c.slope, 0.3);
        // The description says the slope it measured, to within the same.
        const std::string desc = drawn.Desc();
        const std::size_t at = desc.find("falls with slope \u2212");
        ASSERT_NE(at, std::string::npos) << desc;
        EXPECT_NEAR(-std::stod(desc.substr(at + std::string("falls with slope \u2212").size())), c.slope, 0.3) << desc;
        EXPECT_EQ(drawn.All("rect", "true-error").size() + drawn.All("polygon", "true-error-zero").size(),
                  drawn.session.record().rows().size());
        ASSERT_EQ(drawn.All("path", "guide").size(), 1u) << "the guide of slope -4";
    }
}

TEST(ConvergencePicture, TheGuideHasSlopeMinusFourThroughTheFirstTrueError) {
    const Drawn drawn({"", "", "", "1", "", "", "1", "1", "0", "1", "1e-14"});
    const Axis x = AxisFrom(drawn, "x-label", "x", 0);
    const Axis y = AxisFrom(drawn, "y-label", "y", -4);
    const auto path = test::ReadPath(drawn.All("path", "guide")[0]->Attribute("d"));
    ASSERT_TRUE(path);
    ASSERT_EQ(path->size(), 1u);
    const test::Point start = path->front().front(), end = path->front().back();
    const double slope = (y.Decades(end.y) - y.Decades(start.y)) / (x.Decades(end.x) - x.Decades(start.x));
    EXPECT_NEAR(slope, -4, 0.01);
    const std::vector<Value> values = TrueErrorsDrawn(drawn);
    ASSERT_FALSE(values.empty());
    EXPECT_NEAR(x.Decades(start.x), values[0].logN, 0.01);
    EXPECT_NEAR(y.Decades(start.y), values[0].logSize, 0.01);
}

// Simpson's rule is exact for a cubic F over a constant G: every true error
// is 0 and sits on the bottom edge; so does a difference of 0.
TEST(ConvergencePicture, ExactValuesSitOnTheBottomEdge) {
    for (const auto& texts : {std::initializer_list<const char*>{"1", "", "", "", "", "", "", "1", "0", "1", "1e-14"},
                              std::initializer_list<const char*>{"1", "", "-2", "1", "", "", "", "2", "-1", "3", "1e-14"}}) {
        const Drawn drawn(texts);
        const std::size_t rows = drawn.session.record().rows().size();
        ASSERT_GE(rows, 2u);
        EXPECT_TRUE(drawn.All("rect", "true-error").empty()) << "no true error above 0";
        const std::vector<const XmlElement*> zeros = drawn.All("polygon", "true-error-zero");
        EXPECT_EQ(zeros.size(), rows);
        // The frame's bottom edge.
        const XmlElement& frame = *drawn.All("rect", "frame")[0];
        const double bottom = frame.Number("y") + frame.Number("height");
        const double zeroLabel = drawn.All("text", "zero-label")[0]->Number("y") - 4;
        for (const XmlElement* mark : zeros) {
            double lowest = 0;
            for (const test::Point& p : test::ReadPoints(mark->Attribute("points"))) lowest = std::max(lowest, p.y);
            EXPECT_NEAR(lowest, bottom, 4) << "a triangle pointing to the bottom edge";
            EXPECT_NEAR(lowest - 4.5, zeroLabel, 2) << "level with the axis's label 0";
        }
        EXPECT_FALSE(drawn.All("polygon", "difference-zero").empty()) << "S_8 - S_4 is 0 too";
        EXPECT_NE(drawn.Desc().find("the true error at every n (0 to the digits known)"), std::string::npos)
            << drawn.Desc();
    }
}

// The stop and the first n whose true error was below eps, where the
// vertical marks stand.
TEST(ConvergencePicture, TheStopAndTheTrueErrorBelowEpsAreMarked) {
    // The peak 1e-6/((x - 0.3)^2 + 1e-12) on [0, 1]: S_4 and S_8 agree within
    // eps while both miss the peak; the true error stays about pi.
    const Drawn peak({"", "", "", "1e-6", "", "1", "-0.6", "0.090000000001", "0", "1", "1e-2"});
    const Axis x = AxisFrom(peak, "x-label", "x", 0);
    const std::vector<const XmlElement*> stop = peak.All("line", "stop");
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_NEAR(x.Decades(stop[0]->Number("x1")), std::log10(8.0), 1e-3);
    EXPECT_TRUE(peak.All("line", "true-below-eps").empty());
    const std::vector<const XmlElement*> beyond = peak.All("text", "true-below-eps-beyond");
    ASSERT_EQ(beyond.size(), 1u) << "the true error never fell below eps";
    EXPECT_NE(beyond[0]->text.find("\u2265 eps for every n computed"), std::string::npos);
    const std::string desc = peak.Desc();
    EXPECT_NE(desc.find("The stopping rule stopped at n = 8"), std::string::npos) << desc;
    EXPECT_NE(desc.find("the true error there is \u22123.1415"), std::string::npos) << desc;
    EXPECT_NE(desc.find("not below eps at any n computed"), std::string::npos) << desc;

    // 1/(1 + x) on [0, 1] to 1e-10: the true error is below eps one row
    // before the differences are.
    const Drawn smooth({"", "", "", "1", "", "", "1", "1", "0", "1", "1e-10"});
    const Axis sx = AxisFrom(smooth, "x-label", "x", 0);
    const std::vector<plot::RefinementRow>& rows = smooth.session.record().rows();
    const plot::ConvergenceRequest request = smooth.session.Convergence();
    std::size_t below = 0;
    while (below < rows.size() && !(request.trueErrors[below].size.log10 < -10)) ++below;
    ASSERT_LT(below, rows.size());
    const std::vector<const XmlElement*> marks = smooth.All("line", "true-below-eps");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_NEAR(sx.Decades(marks[0]->Number("x1")), std::log10(static_cast<double>(rows[below].n)), 1e-3);
    const std::vector<const XmlElement*> stops = smooth.All("line", "stop");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_NEAR(sx.Decades(stops[0]->Number("x1")), std::log10(static_cast<double>(rows.back().n)), 1e-3);
    EXPECT_LT(rows[below].n, rows.back().n) << "the two marks differ";
}

// A pole in [a, b]: the integral diverges, there is no true error, and the
// picture says so in its description and in a line a reader sees.
TEST(ConvergencePicture, APoleHasNoTrueErrorAndSaysWhy) {
    // 1/(x - 1/32) on [0, 1]: the 32nd subdivision puts a node on the pole.
    const Drawn drawn({"", "", "", "1", "", "", "1", "-0.03125", "0", "1", "1e-10"});
    EXPECT_EQ(drawn.session.state(), CalculationSession::State::Failed);
    EXPECT_EQ(drawn.session.record().rows().size(), 3u);
    EXPECT_TRUE(drawn.All("rect", "true-error").empty());
    EXPECT_TRUE(drawn.All("polygon", "true-error-zero").empty());
    EXPECT_TRUE(drawn.All("path", "true-error-line").empty());
    EXPECT_EQ(drawn.All("circle", "difference").size(), 2u) << "the differences are drawn";
    const std::vector<const XmlElement*> note = drawn.All("text", "note");
    ASSERT_EQ(note.size(), 1u);
    EXPECT_EQ(note[0]->text,
              "The integral diverges: G has a root in [a, b] at x = 0.03125 (multiplicity 1). No true error is drawn.");
    EXPECT_NE(drawn.Desc().find(note[0]->text), std::string::npos) << drawn.Desc();
    EXPECT_NE(drawn.Desc().find("ended with the error: Floating point division by zero"), std::string::npos);
    EXPECT_TRUE(drawn.All("line", "stop").empty()) << "the rule did not stop it";
}

// A zero significand under a nonzero exponent (the unit's pseudo-zero) is a
// zero: as eps or as a row's value it is drawn as one, and no coordinate of
// the picture becomes infinite or undefined.
TEST(ConvergencePicture, PseudoZerosAreZeros) {
    const Extended pseudoZero = Extended::FromBits(false, 0x4000, 0);
    EXPECT_TRUE(plot::MagnitudeOf(pseudoZero).zero);
    EXPECT_TRUE(plot::MagnitudeOf(Extended::FromBits(true, 0x7FFE, 0)).zero);
    plot::ConvergenceRequest request;
    request.problem.eps = pseudoZero;
    request.problem.a = Extended::FromInteger(1);
    request.problem.b = Extended::FromInteger(2);
    request.problem.f = Extended::FromInteger(1);
    request.problem.r = Extended::FromInteger(1);
    plot::RefinementRecord record;
    record.Computed(2, Extended::FromBits(false, 0x3FFE, 0xB17217F7D1CF79AC));
    record.Computed(4, pseudoZero);
    request.rows = record.rows();
    request.noTrueError = "None.";
    const std::string svg = plot::ConvergenceSvg(request);
    std::string error;
    const std::unique_ptr<XmlElement> root = test::XmlReader::Parse(svg, error);
    ASSERT_TRUE(root) << error;
    std::vector<const XmlElement*> elements{root.get()};
    for (std::size_t i = 0; i < elements.size(); ++i) {
        for (const auto& [name, value] : elements[i]->attributes)
            EXPECT_TRUE(value.find("nan") == std::string::npos && value.find("inf") == std::string::npos)
                << "<" << elements[i]->name << " " << name << "=\"" << value << "\">";
        for (const auto& child : elements[i]->children) elements.push_back(child.get());
    }
}

// The shade under the rounding level: at n = 10^k its edge is at
// 2^-64 * sqrt(n) * the integral of |F/G|, here pi/4.
TEST(ConvergencePicture, TheRoundingLevelIsShaded) {
    const Drawn drawn({"", "", "", "1", "", "1", "", "1", "0", "1", "1e-14"});
    const Axis x = AxisFrom(drawn, "x-label", "x", 0);
    const Axis y = AxisFrom(drawn, "y-label", "y", -4);
    const std::vector<const XmlElement*> shade = drawn.All("polygon", "rounding");
    ASSERT_EQ(shade.size(), 1u);
    // Its corners on the level: those inside the axis's decades (others
    // sit on its bottom, or run along the bottom edge).
    const std::vector<const XmlElement*> labels = drawn.All("text", "y-label");
    double lowest = 1e9, highest = -1e9;
    for (const XmlElement* label : labels) {
        lowest = std::min<double>(lowest, DecadeOf(label->text));
        highest = std::max<double>(highest, DecadeOf(label->text));
    }
    int onTheLevel = 0;
    for (const test::Point& p : test::ReadPoints(shade[0]->Attribute("points"))) {
        const double logSize = y.Decades(p.y);
        if (!(logSize > lowest + 1e-3 && logSize < highest - 1e-3)) continue;
        const double logN = x.Decades(p.x);
        const double expected = std::log10(std::ldexp(1.0, -64) * std::sqrt(std::pow(10.0, logN)) * std::atan(1.0));
        EXPECT_NEAR(logSize, expected, 0.01) << "at n = 10^" << logN;
        ++onTheLevel;
    }
    EXPECT_GE(onTheLevel, 1);
    EXPECT_NE(drawn.Desc().find("rounding in 80-bit arithmetic dominates"), std::string::npos);
}

}  // namespace
}  // namespace simps
