// Integrals with published closed forms, and the verdicts: each value to 30
// significant digits against the closed form evaluated in MPFR at 400 bits.

#include <gtest/gtest.h>

#include <functional>

#include "exact/Solve.h"
#include "exact/ExactSupport.h"

namespace simps {
namespace {

using exact::Integral;
using exact::Solve;
using exact::Verdict;
using test::MpfrNumber;

using Closed = std::function<void(mpfr_t)>;

void Pi(mpfr_t x) { mpfr_const_pi(x, MPFR_RNDN); }
void Ln2(mpfr_t x) { mpfr_const_log2(x, MPFR_RNDN); }

// (ln 2) / 3 + pi / (3 sqrt 3): the integral of 1 / (1 + x^3) over [0, 1].
void OneOverOnePlusCube(mpfr_t x) {
    MpfrNumber pi(400), root3(400);
    Ln2(x);
    mpfr_div_ui(x, x, 3, MPFR_RNDN);
    Pi(pi.x);
    mpfr_sqrt_ui(root3.x, 3, MPFR_RNDN);
    mpfr_mul_ui(root3.x, root3.x, 3, MPFR_RNDN);
    mpfr_div(pi.x, pi.x, root3.x, MPFR_RNDN);
    mpfr_add(x, x, pi.x, MPFR_RNDN);
}

struct Case {
    const char* name;
    test::Texts texts;
    Closed closed;
};

TEST(ExactClosedForm, ValuesToThirtyDigits) {
    const Case cases[] = {
        {"4/(1+x^2) on [0,1] = pi", {"0", "0", "0", "4", "0", "1", "0", "1", "0", "1"}, Pi},
        {"1/(1+x^2) on [0,1] = pi/4", {"0", "0", "0", "1", "0", "1", "0", "1", "0", "1"},
         [](mpfr_t x) { Pi(x), mpfr_div_ui(x, x, 4, MPFR_RNDN); }},
        {"1/x on [1,2] = ln 2", {"0", "0", "0", "1", "0", "0", "1", "0", "1", "2"}, Ln2},
        {"x/(1+x^2) on [0,1] = (ln 2)/2", {"0", "0", "1", "0", "0", "1", "0", "1", "0", "1"},
         [](mpfr_t x) { Ln2(x), mpfr_div_ui(x, x, 2, MPFR_RNDN); }},
        {"1/(1+x^3) on [0,1]", {"0", "0", "0", "1", "1", "0", "0", "1", "0", "1"}, OneOverOnePlusCube},
        {"1/x^2 on [1,2] = 1/2", {"0", "0", "0", "1", "0", "1", "0", "0", "1", "2"},
         [](mpfr_t x) { mpfr_set_d(x, 0.5, MPFR_RNDN); }},
        // A double root: 1/(x+1)^2 on [0,1] = 1/2; with a logarithm beside it,
        // x/(x-2)^2 = 1/(x-2) + 2/(x-2)^2 on [0,1] = -ln 2 + 1.
        {"1/(x+1)^2 on [0,1] = 1/2", {"0", "0", "0", "1", "0", "1", "2", "1", "0", "1"},
         [](mpfr_t x) { mpfr_set_d(x, 0.5, MPFR_RNDN); }},
        {"x/(x-2)^2 on [0,1] = 1 - ln 2", {"0", "0", "1", "0", "0", "1", "-4", "4", "0", "1"},
         [](mpfr_t x) { Ln2(x), mpfr_ui_sub(x, 1, x, MPFR_RNDN); }},
        // A triple root: 1/(x-2)^3 on [0,1] = (1/2)(1/4 - 1) = -3/8.
        {"1/(x-2)^3 on [0,1] = -3/8", {"0", "0", "0", "1", "1", "-6", "12", "-8", "0", "1"},
         [](mpfr_t x) { mpfr_set_d(x, -0.375, MPFR_RNDN); }},
        // A common factor: (x - 3) / ((x - 3)(x^2 + 1)) = 1/(1+x^2) on [0,1] = pi/4.
        {"(x-3)/((x-3)(x^2+1)) = pi/4", {"0", "0", "1", "-3", "1", "-3", "1", "-3", "0", "1"},
         [](mpfr_t x) { Pi(x), mpfr_div_ui(x, x, 4, MPFR_RNDN); }},
        // deg F = deg G: x^3/(1+x^3) = 1 - 1/(1+x^3) on [0,1].
        {"x^3/(1+x^3) on [0,1]", {"1", "0", "0", "0", "1", "0", "0", "1", "0", "1"},
         [](mpfr_t x) { OneOverOnePlusCube(x), mpfr_ui_sub(x, 1, x, MPFR_RNDN); }},
        // Reversed limits: 1/x on [2,1] = -ln 2.
        {"1/x on [2,1] = -ln 2", {"0", "0", "0", "1", "0", "0", "1", "0", "2", "1"},
         [](mpfr_t x) { Ln2(x), mpfr_neg(x, x, MPFR_RNDN); }},
        // Three real roots: 1/((x-1)(x-2)(x-3)) = (1/2)/(x-1) - 1/(x-2) + (1/2)/(x-3) on [4,5]
        // = (1/2) ln(4/3) - ln(3/2) + (1/2) ln 2 = (5/2) ln 2 - (3/2) ln 3.
        {"1/((x-1)(x-2)(x-3)) on [4,5]", {"0", "0", "0", "1", "1", "-6", "11", "-6", "4", "5"},
         [](mpfr_t x) {
             MpfrNumber ln3(400);
             mpfr_set_ui(ln3.x, 3, MPFR_RNDN);
             mpfr_log(ln3.x, ln3.x, MPFR_RNDN);
             Ln2(x);
             mpfr_mul_d(x, x, 2.5, MPFR_RNDN);
             mpfr_mul_d(ln3.x, ln3.x, 1.5, MPFR_RNDN);
             mpfr_sub(x, x, ln3.x, MPFR_RNDN);
         }},
    };
    for (const Case& c : cases) {
        const Integral integral = Solve(test::Make(c.texts));
        ASSERT_EQ(integral.verdict, Verdict::Value) << c.name;
        EXPECT_GE(integral.digits, 30) << c.name;
        MpfrNumber expected(400);
        c.closed(expected.x);
        EXPECT_GE(test::AgreedDigits(integral.value, expected.x), 30.5)
            << c.name << ": " << test::Show(integral.value);
    }
}

TEST(ExactClosedForm, RationalValuesAreExact) {
    struct Row {
        test::Texts texts;
        const char* digits;
        int exponent;
        bool negative;
    };
    const Row rows[] = {
        {{"0", "0", "0", "1", "0", "1", "0", "0", "1", "2"}, "5", 0, false},       // 1/x^2 on [1,2]
        {{"1", "0", "0", "0", "0", "0", "0", "1", "0", "1"}, "25", 0, false},      // x^3 on [0,1]
        {{"0", "1", "0", "-1", "0", "0", "1", "-1", "0", "1"}, "15", 1, false},    // (x^2-1)/(x-1) on [0,1]
        {{"0", "0", "0", "1", "0", "1", "-4", "4", "3", "4"}, "5", 0, false},      // 1/(x-2)^2 on [3,4]
        {{"0", "0", "0", "1", "0", "1", "-4", "4", "4", "3"}, "5", 0, true},       // the same on [4,3]
    };
    for (const Row& row : rows) {
        const Integral integral = Solve(test::Make(row.texts));
        ASSERT_EQ(integral.verdict, Verdict::Value);
        EXPECT_TRUE(integral.exact);
        EXPECT_EQ(integral.value.digits, row.digits);
        EXPECT_EQ(integral.value.exponent, row.exponent);
        EXPECT_EQ(integral.value.negative, row.negative);
    }
}

}  // namespace
}  // namespace simps

namespace simps {
namespace {

// Coefficients and limits across the extended range: far from every root,
// roots far from the interval, both at once. Checked to 30 digits against
// the quadrature reference.
TEST(ExactClosedForm, ExtremeScales) {
    const test::Texts cases[] = {
        {"0", "0", "0", "1", "1e4000", "0", "0", "1e-4000", "1", "2"},          // 1 / (1e4000 x^3 + 1e-4000)
        {"0", "0", "0", "1", "1", "0", "0", "1e-300", "1", "2"},                // roots near 1e-100
        {"1", "0", "0", "0", "1e-30", "0", "0", "1", "1", "2"},                 // x^3 / (1e-30 x^3 + 1)
        {"1e4900", "1e-4900", "3", "1", "1e-4900", "2e4900", "1e-300", "7", "1", "2"},
        {"0", "0", "0", "1", "0", "0", "1", "1", "1e4000", "2e4000"},           // 1 / (x + 1) far out
        {"0", "0", "0", "1", "0", "1", "0", "1", "1e-4000", "2e-4000"},         // 1 / (x^2 + 1) near 0
        {"0", "0", "0", "1e-4940", "0", "1", "0", "4e-4951", "1", "2"},         // subnormal coefficients
        {"0", "0", "1", "1", "1", "-3.000000000000000001", "3", "-1", "1.0001", "3"},  // near a triple root
    };
    for (const auto& texts : cases) {
        const exact::Problem problem = test::Make(texts);
        const Integral integral = Solve(problem);
        ASSERT_EQ(integral.verdict, Verdict::Value) << texts.p << " " << texts.t;
        EXPECT_GE(integral.digits, 30) << texts.p << " " << texts.t;
        test::GaussLegendre rule(problem);
        MpfrNumber reference(300);
        ASSERT_TRUE(rule.Integrate(problem.a, problem.b, reference.x));
        EXPECT_GE(test::AgreedDigits(integral.value, reference.x), 30.5)
            << texts.p << " " << texts.t << ": " << test::Show(integral.value);
    }
}

}  // namespace
}  // namespace simps
