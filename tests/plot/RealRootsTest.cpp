// The picture's root finder: the real roots of small polynomials in an
// interval, simple and multiple, at every scale.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numeric/TextToNumber.h"
#include "numeric/DecimalSeparator.h"
#include "plot/RealRoots.h"
#include "plot/Values.h"

namespace simps {
namespace {

// Numbers are given as text because many, such as 1e4000, lie beyond the range of a double
// literal. The separator is set at each call, so the result does not depend on what ran before.
Extended N(const char* text) {
    SetDecimalSeparator('.');
    return TextToNumber(text);
}

TEST(RealRoots, SimpleAndMultipleRootsAtEveryScale) {
    struct Case {
        const char* name;
        std::vector<const char*> coefficients;  // highest degree first
        const char *lo, *hi;
        std::vector<const char*> roots;  // the exact roots, written out
        double tolerance;                // relative; absolute for a root at 0
    };
    // The tolerance follows the multiplicity. Near a double root the polynomial changes with the
    // square of the distance, so a rounding error of about 1e-19 in its value moves the root by
    // about 3e-10; hence 1e-9 there against 1e-18 for simple roots. A multiple root is listed
    // once.
    const Case cases[] = {
        {"(x-1)(x-2)(x-3)", {"1", "-6", "11", "-6"}, "0", "4", {"1", "2", "3"}, 1e-18},
        {"only those inside", {"1", "-6", "11", "-6"}, "1.5", "2.5", {"2"}, 1e-18},
        {"a root at an end", {"1", "-6", "11", "-6"}, "3", "10", {"3"}, 1e-18},
        {"x^2 + 1: none", {"1", "0", "1"}, "-10", "10", {}, 0},
        {"(x-0.5)^2 (x+1): a double root", {"1", "0", "-0.75", "0.25"}, "-2", "2", {"-1", "0.5"}, 1e-9},
        {"(x-0.3)^2 + 1e-12: none", {"1", "-0.6", "0.090000000001"}, "0", "1", {}, 0},
        {"x^3: a triple root at 0", {"1", "0", "0", "0"}, "-1", "1", {"0"}, 1e-300},
        {"leading zeros: 2x - 1", {"0", "0", "2", "-1"}, "-5", "5", {"0.5"}, 1e-19},
        {"constant: none", {"0", "0", "0", "7"}, "-5", "5", {}, 0},
        {"zero polynomial: none", {"0", "0", "0", "0"}, "-5", "5", {}, 0},
        {"1e3000 (x - 1e-3000)(x + 2e-3000)", {"1e3000", "1", "-2e-3000"}, "-1", "1", {"-2e-3000", "1e-3000"},
         1e-15},
        {"x^4 - 5x^2 + 4", {"1", "0", "-5", "0", "4"}, "-3", "3", {"-2", "-1", "1", "2"}, 1e-18},
        {"(x - 1e300)(x - 3e300), wide interval", {"1", "-4e300", "3e600"}, "-1e4000", "1e4000", {"1e300", "3e300"},
         1e-15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Extended> coefficients;
        for (const char* text : c.coefficients) coefficients.push_back(N(text));
        const std::vector<Extended> roots = plot::RealRootsIn(coefficients, N(c.lo), N(c.hi));
        // Fatal, because the loop below indexes both lists by the same i.
        ASSERT_EQ(roots.size(), c.roots.size());
        for (std::size_t i = 0; i < roots.size(); ++i) {
            const Extended expected = N(c.roots[i]);
            // A relative error would divide by zero for a root at 0. Otherwise the difference is
            // formed in Extended and converted last, since a relative error of 1e-18 is finer than
            // a double can resolve.
            const double error = plot::IsZero(expected) ? std::fabs(plot::ToDouble(roots[i]))
                                                        : std::fabs(plot::ToDouble((roots[i] - expected) / expected));
            EXPECT_LE(error, c.tolerance) << "root " << c.roots[i];
        }
    }
}

TEST(RealRoots, NotFiniteCoefficientsHaveNone) {
    // In the 80-bit format, an exponent with its 15 bits set and a significand holding just the
    // leading bit is infinity.
    const Extended infinity = Extended::FromBits(false, 0x7FFF, 0x8000000000000000);
    EXPECT_TRUE(plot::RealRootsIn({infinity, N("1")}, N("-1"), N("1")).empty());
}

TEST(PlotValues, ConversionsAndScaling) {
    EXPECT_EQ(plot::ToDouble(N("0.5")), 0.5);
    EXPECT_EQ(plot::ToDouble(N("-3")), -3.0);
    // Values outside double's range end at infinity or at zero.
    EXPECT_EQ(plot::ToDouble(N("1e4000")), HUGE_VAL);
    EXPECT_EQ(plot::ToDouble(N("1e-4000")), 0.0);
    // Widening is exact: the significand ends in zero bits because 0.1 keeps the rounding it
    // already had as a double.
    EXPECT_TRUE(plot::FromDouble(0.1).identical(Extended::FromBits(false, 0x3FFB, 0xCCCCCCCCCCCCD000)));
    EXPECT_TRUE(plot::FromDouble(-2.0).identical(Extended::FromBits(true, 0x4000, 0x8000000000000000)));
    // 3 is 1.5 times 2^1, so the product is 1.5 times 2^-4: the exponent field becomes 0x3FFF - 4
    // = 0x3FFB and the significand is unchanged.
    EXPECT_TRUE(plot::TimesPowerOfTwo(N("3"), -5).identical(Extended::FromBits(false, 0x3FFB, 0xC000000000000000)));
    EXPECT_TRUE(plot::IsZero(plot::TimesPowerOfTwo(N("3"), -20000)));
    EXPECT_FALSE(plot::IsFinite(plot::TimesPowerOfTwo(N("3"), 20000)));
    // Floor rounds towards minus infinity, so -2.5 gives -3 where truncation would give -2. The
    // last value, 2^62 - 1, needs 62 bits and would be rounded on a detour through double.
    for (const auto& [text, floor] : std::vector<std::pair<const char*, std::int64_t>>{
             {"0", 0}, {"2.5", 2}, {"-2.5", -3}, {"-3", -3}, {"0.25", 0}, {"-0.25", -1}, {"4611686018427387903", 4611686018427387903}})
        EXPECT_EQ(plot::Floor(N(text)), floor) << text;
}

}  // namespace
}  // namespace simps
