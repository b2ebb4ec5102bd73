// The inputs as read handed out before the engine starts, and what the
// program says beside the result: the exact value, the verdict, the true
// error and its reason. Expected values come from MPFR: the closed form or
// the quadrature reference over the inputs as read.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <string>

#include "command/CalculateCommand.h"
#include "command/ExactReport.h"
#include "command/MapFields.h"
#include "exact/Quadrature.h"
#include "numeric/DecimalSeparator.h"
#include "numeric/Errors.h"
#include "numeric/TextToNumber.h"
#include "support/Bits.h"

namespace simps {
namespace {

using test::MapFields;

// F = f + e x + ..., given as {c, d, e, f, p, q, r, t, a, b, eps}; "" leaves a field empty.
MapFields Make(std::initializer_list<const char*> texts) {
    static constexpr Field kOrder[] = {Field::C, Field::D, Field::E, Field::F, Field::P, Field::Q,
                                       Field::R, Field::T, Field::A, Field::B, Field::Eps};
    MapFields fields;
    int i = 0;
    for (const char* text : texts) {
        if (*text) fields.texts[kOrder[i]] = text;
        ++i;
    }
    return fields;
}

// The decimal text's digits without sign, separator and exponent, and MPFR's
// own rounding of `value` to as many significant digits.
void ExpectDigits(const std::string& text, const mpfr_t value) {
    std::string digits;
    for (char ch : text) {
        if (ch == 'E') break;
        if (ch >= '0' && ch <= '9') digits += ch;
    }
    digits.erase(0, digits.find_first_not_of('0'));
    char buffer[64];
    mpfr_exp_t exponent;
    mpfr_get_str(buffer, &exponent, 10, digits.size(), value, MPFR_RNDN);
    std::string expected = buffer[0] == '-' ? buffer + 1 : buffer;
    EXPECT_EQ(digits, expected) << text;
}

class ExactReport : public ::testing::Test {
protected:
    void SetUp() override { SetDecimalSeparator('.'); }
    void TearDown() override { SetDecimalSeparator('.'); }

    // Runs the command on `fields`, solving the integral of the inputs as read.
    CalculationOutcome Run(MapFields& fields) {
        return RunCalculateCommand(fields, {}, [this](const CalculationInputs& in) {
            inputs = in;
            integral = SolveExactly(in);
        });
    }

    CalculationInputs inputs;
    exact::Integral integral;
};

TEST_F(ExactReport, TheInputsAsReadComeBeforeTheEngine) {
    MapFields fields = Make({"", "", "", "1", "", "", "1", "", "", "", "1e-20"});
    int calls = 0;
    RunCalculateCommand(fields, {}, [&](const CalculationInputs& in) {
        ++calls;
        EXPECT_TRUE(fields.texts.count(Field::Result) == 0) << "before the result is written";
        EXPECT_EQ(fields.texts[Field::Eps], "1e-14") << "after eps was raised to its bound";
        EXPECT_TRUE(test::SameBits(EpsLowerBound(), in.eps));
        EXPECT_TRUE(test::SameBits(test::Bits(0, 0x3FFF, 0x8000000000000000), in.a));
        EXPECT_TRUE(test::SameBits(test::Bits(0, 0x4000, 0x8000000000000000), in.b));
        EXPECT_TRUE(test::SameBits(test::Bits(0, 0x3FFF, 0x8000000000000000), in.f));
        EXPECT_TRUE(test::SameBits(test::Bits(0, 0x3FFF, 0x8000000000000000), in.r));
        EXPECT_TRUE(test::SameBits(test::Bits(0, 0, 0), in.p));
    });
    EXPECT_EQ(calls, 1);
    // A text that is not a number ends the command before: no call.
    MapFields bad = Make({"", "", "x", "1", "", "", "1", "", "", "", ""});
    EXPECT_THROW(RunCalculateCommand(bad, {}, [&](const CalculationInputs&) { ++calls; }), EConvertError);
    EXPECT_EQ(calls, 1);
}

// ln 2 for 1/x on [1, 2], and the true error of 0.69314718055995 within 1e-14.
TEST_F(ExactReport, ValueAndTrueErrorWithinEps) {
    MapFields fields = Make({"", "", "", "1", "", "", "1", "", "", "", "1e-14"});
    const CalculationOutcome outcome = Run(fields);
    test::MpfrNumber ln2(200), error(200), shown(200);
    mpfr_const_log2(ln2.x, MPFR_RNDN);
    ExpectDigits(ExactValueText(integral), ln2.x);
    EXPECT_EQ(ExactSummary(integral).rfind("Exact value: 0.69314718055994530941723212145", 0), 0u);
    const ResultTrueError text = DescribeTrueError(inputs, integral, outcome);
    mpfr_set_str(shown.x, "69314718055995e-14", 10, MPFR_RNDN);
    mpfr_sub(error.x, shown.x, ln2.x, MPFR_RNDN);
    ExpectDigits(text.error, error.x);
    EXPECT_FALSE(text.exceedsEps);
    EXPECT_TRUE(text.reasons.empty());
}

// The sharp peak at 0.3: the values for 4 and 8 subintervals agree, the
// result is 0, the integral about 3.14158790.
TEST_F(ExactReport, AnEarlyAgreementIsExplained) {
    MapFields fields = Make({"", "", "", "1e-6", "", "1", "-0.6", "0.090000000001", "0", "1", ""});
    const CalculationOutcome outcome = Run(fields);
    EXPECT_EQ(outcome.text, "0");
    test::GaussLegendre rule(ExactProblem(inputs));
    test::MpfrNumber reference(300), error(300);
    ASSERT_TRUE(rule.Integrate(ExactProblem(inputs).a, ExactProblem(inputs).b, reference.x));
    const std::string value = ExactValueText(integral);
    EXPECT_EQ(value.rfind("3.14158790", 0), 0u) << value;
    ExpectDigits(value, reference.x);
    const ResultTrueError text = DescribeTrueError(inputs, integral, outcome);
    mpfr_neg(error.x, reference.x, MPFR_RNDN);  // 0 - exact
    ExpectDigits(text.error, error.x);
    EXPECT_EQ(text.error[0], '-');
    EXPECT_TRUE(text.exceedsEps);
    EXPECT_NE(text.Reason().find("the Simpson values for n = 4 and n = 8 differed by less than eps"), std::string::npos)
        << text.Reason();
    EXPECT_NE(text.Reason().find("agreed before Simpson's error was below eps"), std::string::npos) << text.Reason();
    EXPECT_NE(text.Reason().find("F/G has a pole at x = 0.3 \u00B1 9.9999999637579"), std::string::npos) << text.Reason();
    EXPECT_NE(text.Reason().find("closer than the last step h = 0.125"), std::string::npos) << text.Reason();
}

// 1/x on [-1, 2] would run to the bound of 2^30 subintervals: the verdict
// is known when the inputs are read, before the engine starts.
TEST_F(ExactReport, DivergenceIsNamedBeforeTheEngineRuns) {
    MapFields fields = Make({"", "", "", "1", "", "", "1", "", "-1", "2", ""});
    std::string summary;
    ProgressHook never{[](void*, std::int32_t) { return false; }, nullptr};
    EXPECT_THROW(RunCalculateCommand(fields, never,
                                     [&](const CalculationInputs& in) { summary = ExactSummary(SolveExactly(in)); }),
                 ECalculationCancelled);
    EXPECT_EQ(summary, "The integral diverges: G has a root in [a, b] at x = 0 (multiplicity 1).");
    // Several poles, irrational ones to 15 digits: x^3 - 3x + 1 on [0, 2].
    MapFields two = Make({"", "", "", "1", "1", "0", "-3", "1", "0", "2", ""});
    EXPECT_THROW(RunCalculateCommand(two, never,
                                     [&](const CalculationInputs& in) { summary = ExactSummary(SolveExactly(in)); }),
                 ECalculationCancelled);
    EXPECT_EQ(summary,
              "The integral diverges: G has a root in [a, b] at x = 0.347296355333861 (multiplicity 1); "
              "x = 1.53208888623796 (multiplicity 1).");
    // With a result, the result means nothing: 1/x on [-1, 2] with eps 1000.
    MapFields coarse = Make({"", "", "", "1", "", "", "1", "", "-1", "2", "1000"});
    const CalculationOutcome outcome = Run(coarse);
    const ResultTrueError text = DescribeTrueError(inputs, integral, outcome);
    EXPECT_TRUE(text.exceedsEps);
    EXPECT_TRUE(text.error.empty());
    EXPECT_EQ(text.Reason(), "the integral diverges (G has a root in [a, b] at x = 0 (multiplicity 1)), so the result means nothing");
}

// A calculation that ends with an error still has its exact value: the
// common factor x - 1 of (x - 1) / (x - 1) on [0, 2] faults at x = 1 (0 / 0).
TEST_F(ExactReport, AnErrorStillHasTheExactValue) {
    MapFields fields = Make({"", "", "1", "-1", "", "", "1", "-1", "0", "2", ""});
    std::string summary;
    EXPECT_THROW(RunCalculateCommand(fields, {},
                                     [&](const CalculationInputs& in) { summary = ExactSummary(SolveExactly(in)); }),
                 EInvalidOp);
    EXPECT_EQ(summary, "Exact value: 2");
    MapFields undefined = Make({"", "", "", "", "", "", "", "", "", "", ""});
    EXPECT_THROW(RunCalculateCommand(undefined, {},
                                     [&](const CalculationInputs& in) { summary = ExactSummary(SolveExactly(in)); }),
                 EInvalidOp);
    EXPECT_EQ(summary, "The integrand is undefined: G is identically 0.");
}

// The 15 digits shown are coarser than eps for values of 10 and more: 1 on
// [0, b] with b = 12.3456789012345678 as read is b itself, shown as
// 12.3456789012346, 3.2E-14 away.
TEST_F(ExactReport, TheShownDigitsExplainAnError) {
    MapFields fields = Make({"", "", "", "1", "", "", "", "1", "0", "12.3456789012345678", "1e-14"});
    const CalculationOutcome outcome = Run(fields);
    EXPECT_EQ(outcome.text, "12.3456789012346");
    const ResultTrueError text = DescribeTrueError(inputs, integral, outcome);
    test::MpfrNumber b(200), shown(200), error(200);
    test::SetBinary(b.x, ExactProblem(inputs).b);
    mpfr_strtofr(shown.x, outcome.text.c_str(), nullptr, 10, MPFR_RNDN);
    mpfr_sub(error.x, shown.x, b.x, MPFR_RNDN);
    ExpectDigits(text.error, error.x);
    EXPECT_TRUE(text.exceedsEps);
    EXPECT_NE(text.Reason().find("the result shows 15 significant digits, which moved it by"), std::string::npos)
        << text.Reason();
    EXPECT_NE(text.Reason().find("its last digit is worth 1E-13, more than eps"), std::string::npos) << text.Reason();
}

}  // namespace
}  // namespace simps
