// The verdict, decided exactly: undefined, diverges with the poles in [a, b],
// or a value; and the roots of the reduced G that the module reports.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "exact/Dyadic.h"
#include "exact/Solve.h"
#include "exact/ExactSupport.h"

namespace simps {
namespace {

using exact::Integral;
using exact::Solve;
using exact::Verdict;
using test::MpfrNumber;

TEST(ExactVerdict, UndefinedOnlyWhenGIsZero) {
    const test::Texts texts[] = {
        {"0", "0", "0", "1", "0", "0", "0", "0", "0", "1"},  // 1 / 0
        {"0", "0", "0", "0", "0", "0", "0", "0", "1", "2"},  // 0 / 0, the window's defaults
        {"1", "2", "3", "4", "0", "0", "0", "0", "3", "3"},  // over a single point too
        {"0", "0", "0", "1", "0", "0", "0", "-0", "0", "1"}, // negative zero is zero
    };
    for (const auto& t : texts) EXPECT_EQ(Solve(test::Make(t)).verdict, Verdict::Undefined) << t.p << t.t;
}

TEST(ExactVerdict, PolesInTheClosedInterval) {
    struct Row {
        const char* name;
        test::Texts texts;
        const char* pole;  // the pole's value as a decimal text
        int multiplicity;
    };
    const Row rows[] = {
        {"1/x on [-1,2]", {"0", "0", "0", "1", "0", "0", "1", "0", "-1", "2"}, "0", 1},
        {"1/x on [0,1]: at a", {"0", "0", "0", "1", "0", "0", "1", "0", "0", "1"}, "0", 1},
        {"1/x on [-1,0]: at b", {"0", "0", "0", "1", "0", "0", "1", "0", "-1", "0"}, "0", 1},
        {"1/x on [2,-1]: reversed", {"0", "0", "0", "1", "0", "0", "1", "0", "2", "-1"}, "0", 1},
        {"1/x^2 on [-1,1]", {"0", "0", "0", "1", "0", "1", "0", "0", "-1", "1"}, "0", 2},
        {"1/(x-1)^3 on [0,2]", {"0", "0", "0", "1", "1", "-3", "3", "-1", "0", "2"}, "1", 3},
        // (x-1)/(x-1)^2 reduces to 1/(x-1): a simple pole.
        {"(x-1)/(x-1)^2 on [0,2]", {"0", "0", "1", "-1", "0", "1", "-2", "1", "0", "2"}, "1", 1},
        // x^2 - 2 with its root sqrt 2 inside [1, 2], and outside the rational ones.
        {"1/(x^2-2) on [1,2]", {"0", "0", "0", "1", "0", "1", "0", "-2", "1", "2"}, "1.4142135623730950488", 1},
        {"1/(x^3-2) on [0,2]", {"0", "0", "0", "1", "1", "0", "0", "-2", "0", "2"}, "1.2599210498948731648", 1},
        // Roots of a quadratic and of a cubic exactly at a limit.
        {"1/(x^2-2x) on [1,2]: at b", {"0", "0", "0", "1", "0", "1", "-2", "0", "1", "2"}, "2", 1},
        {"1/(x^3-x) on [1,3]: at a", {"0", "0", "0", "1", "1", "0", "-1", "0", "1", "3"}, "1", 1},
        {"1/(x^3+2x^2-3x) on [-0.5,0]: 0 at b", {"0", "0", "0", "1", "1", "2", "-3", "0", "-0.5", "0"}, "0", 1},
    };
    for (const Row& row : rows) {
        const Integral integral = Solve(test::Make(row.texts));
        ASSERT_EQ(integral.verdict, Verdict::Diverges) << row.name;
        ASSERT_EQ(integral.poles.size(), 1u) << row.name;
        const exact::Root& pole = integral.roots[integral.poles[0]];
        EXPECT_TRUE(pole.IsReal()) << row.name;
        EXPECT_EQ(pole.multiplicity, row.multiplicity) << row.name;
        MpfrNumber expected(400);
        mpfr_strtofr(expected.x, row.pole, nullptr, 10, MPFR_RNDN);
        if (mpfr_zero_p(expected.x)) {
            EXPECT_TRUE(pole.real.IsZero()) << row.name << ": " << test::Show(pole.real);
        } else {
            EXPECT_GE(test::AgreedDigits(pole.real, expected.x), 19.5) << row.name << ": " << test::Show(pole.real);
        }
    }
}

TEST(ExactVerdict, EveryPoleInsideIsListed) {
    // (x+1) x (x-1) on [-1, 1]: all three; on [-0.5, 2]: 0 and 1.
    const Integral all = Solve(test::Make({"0", "0", "0", "1", "1", "0", "-1", "0", "-1", "1"}));
    ASSERT_EQ(all.verdict, Verdict::Diverges);
    EXPECT_EQ(all.poles.size(), 3u);
    const Integral two = Solve(test::Make({"0", "0", "0", "1", "1", "0", "-1", "0", "-0.5", "2"}));
    ASSERT_EQ(two.poles.size(), 2u);
    EXPECT_TRUE(two.roots[two.poles[0]].real.IsZero());
    EXPECT_EQ(two.roots[two.poles[1]].real.digits, "1");
    // Two irrational roots of a cubic inside, one outside: x^3 - 3x + 1 has
    // roots near -1.879, 0.347, 1.532.
    const Integral cubic = Solve(test::Make({"0", "0", "0", "1", "1", "0", "-3", "1", "0", "2"}));
    ASSERT_EQ(cubic.verdict, Verdict::Diverges);
    ASSERT_EQ(cubic.poles.size(), 2u);
    EXPECT_NEAR(cubic.roots[cubic.poles[0]].realApprox, 0.3472963553338607, 1e-15);
    EXPECT_NEAR(cubic.roots[cubic.poles[1]].realApprox, 1.5320888862379561, 1e-15);
    // (x - 1)(x - 1 - 2^-60)(x - 3) = x^3 - (5 + 2^-60) x^2 + (7 + 2^-58) x - (3 + 3 2^-60),
    // each coefficient exact in 64 bits: roots closer than a numeric enclosure tells apart.
    const exact::Binary80 one{false, 16383, 0x8000000000000000}, twoValue{false, 16384, 0x8000000000000000};
    const exact::Binary80 q{true, 16385, 0xA000000000000002}, r{false, 16385, 0xE000000000000008},
        t{true, 16384, 0xC00000000000000C};
    const exact::Binary80 above61{false, 16383, 0x8000000000000004}, above62{false, 16383, 0x8000000000000002};
    const exact::Binary80 zero{};
    // On [1 + 2^-61, 2]: 1 + 2^-60 alone.
    const Integral close = Solve(exact::Problem{above61, twoValue, zero, zero, zero, one, one, q, r, t});
    ASSERT_EQ(close.verdict, Verdict::Diverges);
    ASSERT_EQ(close.poles.size(), 1u);
    MpfrNumber expected(400);
    mpfr_set_ui_2exp(expected.x, 1, -60, MPFR_RNDN);
    mpfr_add_ui(expected.x, expected.x, 1, MPFR_RNDN);
    EXPECT_GE(test::AgreedDigits(close.roots[close.poles[0]].real, expected.x), 19);  // 20 digits, rounded
    // On [1 + 2^-62, 1 + 2^-61], between 1 and 1 + 2^-60: none.
    const Integral between = Solve(exact::Problem{above62, above61, zero, zero, zero, one, one, q, r, t});
    EXPECT_EQ(between.verdict, Verdict::Value);
    EXPECT_EQ(between.roots.size(), 3u);
}

TEST(ExactVerdict, CancelledFactorsAndZeroIntegrands) {
    struct Row {
        test::Texts texts;
        bool zero;  // the value is exactly 0
    };
    const Row rows[] = {
        {{"0", "0", "0", "0", "0", "0", "1", "0", "-1", "2"}, true},    // F = 0: 0 / x, no pole left
        {{"0", "0", "1", "0", "0", "0", "1", "0", "-1", "2"}, false},   // x / x = 1: 3
        {{"0", "0", "1", "0", "0", "1", "0", "1", "-2", "2"}, true},    // x/(1+x^2), odd on [-2, 2]
        {{"0", "0", "1", "-1", "0", "1", "-2", "2", "0", "2"}, true},   // (x-1)/((x-1)^2+1), odd about 1
        {{"0", "0", "0", "1", "0", "0", "1", "0", "0", "0"}, true},     // a = b at the pole: over a point
    };
    for (const Row& row : rows) {
        const Integral integral = Solve(test::Make(row.texts));
        ASSERT_EQ(integral.verdict, Verdict::Value);
        EXPECT_TRUE(integral.exact);
        EXPECT_EQ(integral.value.IsZero(), row.zero) << test::Show(integral.value);
    }
}

TEST(ExactVerdict, RootsOfTheReducedDenominator) {
    // (x - 1)^2 (x + 2) x / ((x - 1)^2 (x + 2) ... ): G = x^3 - 3x + 2 = (x-1)^2 (x+2), F = x - 1:
    // reduced 1 / ((x - 1)(x + 2)).
    const Integral reduced = Solve(test::Make({"0", "0", "1", "-1", "1", "0", "-3", "2", "3", "4"}));
    ASSERT_EQ(reduced.roots.size(), 2u);
    EXPECT_EQ(reduced.roots[0].real.digits, "2");
    EXPECT_TRUE(reduced.roots[0].real.negative);
    EXPECT_EQ(reduced.roots[0].multiplicity, 1);
    EXPECT_EQ(reduced.roots[1].real.digits, "1");
    EXPECT_EQ(reduced.roots[1].multiplicity, 1);
    // x^3 + 1: -1 and the pair 1/2 +- i sqrt(3)/2, real ones first.
    const Integral pair = Solve(test::Make({"0", "0", "0", "1", "1", "0", "0", "1", "0", "1"}));
    ASSERT_EQ(pair.roots.size(), 2u);
    EXPECT_TRUE(pair.roots[0].IsReal());
    EXPECT_DOUBLE_EQ(pair.roots[0].realApprox, -1);
    EXPECT_FALSE(pair.roots[1].IsReal());
    EXPECT_DOUBLE_EQ(pair.roots[1].realApprox, 0.5);
    EXPECT_DOUBLE_EQ(pair.roots[1].imaginaryApprox, 0.8660254037844386);
    // A triple root.
    const Integral triple = Solve(test::Make({"0", "0", "0", "1", "1", "-3", "3", "-1", "2", "3"}));
    ASSERT_EQ(triple.roots.size(), 1u);
    EXPECT_EQ(triple.roots[0].multiplicity, 3);
}

// G = x^2 (x - 3) with F = x - 3: the factor cancels, leaving 1 / x^2, and
// x = 3 is neither a root nor a pole (it once was both, as the fuzzing
// target found: a divergence invented over [2, 4]).
TEST(ExactVerdict, AFactorSharedBesideARepeatedZero) {
    const Integral beside = Solve(test::Make({"0", "0", "1", "-3", "1", "-3", "0", "0", "2", "4"}));
    ASSERT_EQ(beside.verdict, Verdict::Value);
    EXPECT_TRUE(beside.exact);
    EXPECT_EQ(test::Show(beside.value), "0.25e0");  // 1/2 - 1/4
    ASSERT_EQ(beside.roots.size(), 1u);
    EXPECT_TRUE(beside.roots[0].real.IsZero());
    EXPECT_EQ(beside.roots[0].multiplicity, 2);
    const Integral atZero = Solve(test::Make({"0", "0", "1", "-3", "1", "-3", "0", "0", "0", "1"}));
    ASSERT_EQ(atZero.verdict, Verdict::Diverges);
    ASSERT_EQ(atZero.roots.size(), 1u);
    ASSERT_EQ(atZero.poles.size(), 1u);
}

// The quick test that F and G share no factor: a common factor modulo one
// prime alone must not stop it, as when the prime divides a coefficient
// (2^61 - 1 divides every significand of 61 ones).
TEST(ExactVerdict, CoprimeModuloPrimes) {
    using exact::Dyadic;
    using exact::DyadicPolynomial;
    const Dyadic p61 = (Dyadic(1) + Dyadic(1)) * Dyadic(1LL << 60) - Dyadic(1);
    const DyadicPolynomial x({Dyadic(0), Dyadic(1), Dyadic(0), Dyadic(0)});
    // x against x - (2^61 - 1) and x^2 + (2^61 - 1)(x + 1): x divides both modulo 2^61 - 1 only.
    EXPECT_TRUE(exact::CoprimeModuloPrime(x, DyadicPolynomial({-p61, Dyadic(1), Dyadic(0), Dyadic(0)})));
    EXPECT_TRUE(exact::CoprimeModuloPrime(DyadicPolynomial({p61, p61, Dyadic(1), Dyadic(0)}), x));
    // Common factors: x, and x - 3 in (x - 3)(x + 1) = x^2 - 2x - 3.
    EXPECT_FALSE(exact::CoprimeModuloPrime(x, DyadicPolynomial({Dyadic(0), Dyadic(5), Dyadic(1), Dyadic(0)})));
    EXPECT_FALSE(exact::CoprimeModuloPrime(DyadicPolynomial({Dyadic(-3), Dyadic(1), Dyadic(0), Dyadic(0)}),
                                           DyadicPolynomial({Dyadic(-3), Dyadic(-2), Dyadic(1), Dyadic(0)})));
}

// The roots' nearest doubles (for drawing), against the C library's
// correctly rounded strtod: ties, the ends of the range, subnormals, and
// values beyond it.
TEST(ExactVerdict, NearestDoubles) {
    const exact::Decimal cases[] = {
        {false, "1", 1},                                         // 1
        {true, "1", 0},                                          // -0.1
        {false, "9007199254740993", 16},                         // 2^53 + 1: a tie, to even
        {false, "9007199254740995", 16},                         // 2^53 + 3: a tie, up to even
        {false, "179769313486231570814527423731704356798", 309}, // the largest double, then beyond it
        {false, "17976931348623159", 309},
        {false, "22250738585072014", -307},                      // the least normal
        {false, "49406564584124654", -323},                      // the least subnormal, its half and less
        {false, "24703282292062328", -323},
        {false, "24703282292062327", -323},
        {false, "123456789012345678901234567890123456789", -4000},
        {true, "314159265358979323846264338327950288419716939937510", 1},
    };
    for (const exact::Decimal& d : cases) {
        const std::string text = (d.negative ? "-" : "") + d.digits + "e" +
                                 std::to_string(static_cast<long>(d.exponent) - static_cast<long>(d.digits.size()));
        EXPECT_EQ(d.ToDouble(), std::strtod(text.c_str(), nullptr)) << text;
    }
}

}  // namespace
}  // namespace simps
