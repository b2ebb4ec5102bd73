// The table of refinements: its rows are the Simpson values the calculation
// computed, with their differences and ratios, up to the end of the
// calculation, whichever way it ends.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/EngineTestSupport.h"
#include "engine/Reference.h"
#include "numeric/DecimalSeparator.h"
#include "plot/Refinement.h"

namespace simps {
namespace {

using test::Bits;
using test::Inputs;
using test::SameBits;

const Inputs kReciprocal{1, 2, 0, 0, 0, 1, 0, 0, 1, 0};        // 1/x over [1, 2]
const Inputs kReciprocalBack{2, 1, 0, 0, 0, 1, 0, 0, 1, 0};    // 1/x over [2, 1]
const Inputs kArctangent{0, 1, 0, 0, 0, 1, 0, 1, 0, 1};        // 1/(1 + x^2) over [0, 1]
const Inputs kCube{0, 1, 1, 0, 0, 0, 0, 0, 0, 1};              // x^3 over [0, 1]: Simpson is exact
// 1/(x - 1/32) over [0, 1]: the 32nd subdivision puts a node on the pole.
const Inputs kPoleOnNode{0, 1, 0, 0, 0, 1, 0, 0, 1, Bits(1, 0x3FFA, 0x8000000000000000)};

// Runs the refinement with a record; the hook stops it before `stopAt` (0: never).
struct Recorded {
    plot::RefinementRecord record;
    std::int32_t stopAt = 0;

    static bool Continue(void* context, std::int32_t n) {
        const auto* self = static_cast<const Recorded*>(context);
        return self->stopAt == 0 || n < self->stopAt;
    }
    Extended Integrate(const Inputs& in, Extended eps) {
        CalculationState state = in.Make();
        return state.Integrate(eps, ProgressHook{&Recorded::Continue, this, &record});
    }
};

// Every row against the Simpson sums of the test's own reference computation.
void ExpectRowsFromTheReference(const Inputs& in, const std::vector<plot::RefinementRow>& rows,
                                std::int32_t last) {
    std::vector<std::int32_t> counts;
    for (const plot::RefinementRow& row : rows) counts.push_back(row.n);
    std::vector<std::int32_t> expected;
    for (std::int32_t n = 4; n <= last; n *= 2) expected.push_back(n);
    ASSERT_EQ(counts, expected);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Extended s = test::ReferenceSimpsonSum(in, rows[i].n);
        EXPECT_TRUE(SameBits(s, rows[i].value)) << "n = " << rows[i].n;
        if (i == 0) {
            EXPECT_FALSE(rows[i].difference);
            continue;
        }
        const Extended difference = s - test::ReferenceSimpsonSum(in, rows[i - 1].n);
        ASSERT_TRUE(rows[i].difference) << "n = " << rows[i].n;
        EXPECT_TRUE(SameBits(difference, *rows[i].difference)) << "n = " << rows[i].n;
        if (i >= 2 && !(difference == Extended())) {
            ASSERT_TRUE(rows[i].ratio) << "n = " << rows[i].n;
            EXPECT_TRUE(SameBits(*rows[i - 1].difference / difference, *rows[i].ratio)) << "n = " << rows[i].n;
        } else {
            EXPECT_FALSE(rows[i].ratio) << "n = " << rows[i].n;
        }
    }
}

TEST(RefinementTable, RowsAreTheSimpsonSumsTheCalculationComputed) {
    struct Case {
        const char* name;
        Inputs in;
        Extended eps;
        std::int32_t last;
    };
    const Case cases[] = {
        {"1/x over [1, 2], eps 1e-2", kReciprocal, test::EpsHundredth(), 8},
        {"1/x over [1, 2], eps 1e-14", kReciprocal, test::EpsLowest(), 4096},
        {"1/x over [2, 1], eps 1e-14", kReciprocalBack, test::EpsLowest(), 4096},
        {"1/(1 + x^2) over [0, 1], eps 1e-2", kArctangent, test::EpsHundredth(), 8},
        {"x^3 over [0, 1]: every difference 0", kCube, test::EpsHundredth(), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorded run;
        run.Integrate(c.in, c.eps);
        ASSERT_TRUE(run.record.inputs());
        EXPECT_TRUE(SameBits(c.eps, run.record.inputs()->eps));
        EXPECT_TRUE(SameBits(c.in.a, run.record.inputs()->a));
        EXPECT_TRUE(SameBits(c.in.r, run.record.inputs()->r));
        EXPECT_EQ(run.record.LastCount(), c.last);
        ExpectRowsFromTheReference(c.in, run.record.rows(), c.last);
    }
}

// Values written in from MPFR, each operation of the defined order rounded to
// 64 bits: the Simpson sums of 1/(1 + x^2) over [0, 1] and their differences.
// The ratio tends to 64, not 16: the error's h^4 term vanishes for this
// integrand (its third derivative is 0 at both ends).
TEST(RefinementTable, ValuesFromAnIndependentComputation) {
    const Extended eps = Extended::FromInteger(1) / Extended::FromInteger(10000000000);  // 1e-10
    Recorded run;
    run.Integrate(kArctangent, eps);
    const std::vector<plot::RefinementRow>& rows = run.record.rows();
    ASSERT_EQ(rows.size(), 5u);
    const Extended values[] = {Bits(0, 0x3FFE, 0xC90F75DC42A90F76), Bits(0, 0x3FFE, 0xC90FD9FFDAD001FF),
                               Bits(0, 0x3FFE, 0xC90FDA9F9754B747), Bits(0, 0x3FFE, 0xC90FDAA2174024D0),
                               Bits(0, 0x3FFE, 0xC90FDAA221401FAB)};
    const Extended differences[] = {Bits(0, 0x3FED, 0xC847304DE5120000), Bits(0, 0x3FE6, 0x9FBC84B548000000),
                                    Bits(0, 0x3FE0, 0x9FFADB6240000000), Bits(0, 0x3FDA, 0x9FFFADB000000000)};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].n, 4 << i);
        EXPECT_TRUE(SameBits(values[i], rows[i].value)) << "n = " << rows[i].n;
        if (i > 0) {
            EXPECT_TRUE(SameBits(differences[i - 1], rows[i].difference.value_or(Extended())));
        }
    }
    SetDecimalSeparator('.');
    // Ratios of those differences, to 6 digits: 160.487, 63.9026, 63.9925.
    EXPECT_EQ(plot::TableCells(rows[2])[3], "160.487");
    EXPECT_EQ(plot::TableCells(rows[3])[3], "63.9026");
    EXPECT_EQ(plot::TableCells(rows[4])[3], "63.9925");
}

// The whole text for 1/x over [1, 2] with eps 1e-2, the digits from MPFR:
// S_4 = 0.693253968253968254017..., S_8 = 0.693154530654530654561...,
// S_8 - S_4 = -9.94375994375994555832...E-5.
TEST(RefinementTable, TabSeparatedText) {
    Recorded run;
    run.Integrate(kReciprocal, test::EpsHundredth());
    SetDecimalSeparator('.');
    EXPECT_EQ(plot::TableText(run.record.rows()),
              "n\tS_n\tS_n - S_(n/2)\tratio\n"
              "4\t0.693253968253968254\t\t\n"
              "8\t0.693154530654530655\t-9.94375994375994556E-5\t\n");
    SetDecimalSeparator(',');
    EXPECT_EQ(plot::TableCells(run.record.rows()[1])[1], "0,693154530654530655");
    SetDecimalSeparator('.');
    EXPECT_EQ(plot::TableText({}), "n\tS_n\tS_n - S_(n/2)\tratio\n");

    // Where the integral is known, a column of true errors: each row's value
    // goes to the function that writes them.
    std::vector<Extended> asked;
    const plot::TrueErrorColumn trueError = [&asked](Extended value) {
        asked.push_back(value);
        return std::to_string(asked.size());
    };
    EXPECT_EQ(plot::TableText(run.record.rows(), trueError),
              "n\tS_n\tS_n - S_(n/2)\tratio\tS_n - I\n"
              "4\t0.693253968253968254\t\t\t1\n"
              "8\t0.693154530654530655\t-9.94375994375994556E-5\t\t2\n");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(SameBits(run.record.rows()[0].value, asked[0]));
    EXPECT_TRUE(SameBits(run.record.rows()[1].value, asked[1]));
}

TEST(RefinementTable, AnErrorKeepsTheRowsBeforeIt) {
    Recorded run;
    test::ExpectError<EZeroDivide>([&] { run.Integrate(kPoleOnNode, test::EpsLowest()); }, "Floating point division by zero");
    ASSERT_TRUE(run.record.inputs());
    ExpectRowsFromTheReference(kPoleOnNode, run.record.rows(), 16);
}

TEST(RefinementTable, ACancelKeepsTheRowsBeforeIt) {
    Recorded run;
    run.stopAt = 64;
    test::ExpectError<ECalculationCancelled>([&] { run.Integrate(kReciprocal, test::EpsLowest()); },
                                             "Calculation cancelled");
    ExpectRowsFromTheReference(kReciprocal, run.record.rows(), 32);

    run.stopAt = 4;  // before the first value: the inputs are known, no row
    run.record.Clear();
    test::ExpectError<ECalculationCancelled>([&] { run.Integrate(kReciprocal, test::EpsLowest()); },
                                             "Calculation cancelled");
    EXPECT_TRUE(run.record.inputs());
    EXPECT_TRUE(run.record.rows().empty());
    EXPECT_EQ(run.record.LastCount(), 0);
}

TEST(RefinementTable, TheBoundKeepsEveryRow) {
    Recorded run;
    CalculationState state = kReciprocal.Make();
    state.a = Extended::FromInteger(-1);  // 1/x across its pole, which no node meets
    CalculationStateTesting::SetBound(state, 64);
    test::ExpectError<EConvergenceError>(
        [&] { state.Integrate(test::EpsLowest(), ProgressHook{nullptr, nullptr, &run.record}); },
        "Integral did not converge within 64 subintervals");
    Inputs across = kReciprocal;
    across.a = Extended::FromInteger(-1);
    ExpectRowsFromTheReference(across, run.record.rows(), 64);
}

}  // namespace
}  // namespace simps
