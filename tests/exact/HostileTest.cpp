// Problems chosen as someone hostile would choose them (HostileProblems.h):
// poles at a limit or one unit beside it, double and triple roots, shared
// factors, complex pairs all but on the axis, roots over the whole exponent
// range. The verdict, the roots and the value keep the promises of
// ExactProperties.h: an exact count of G's roots decides the verdict, and
// quadrature checks every value claimed where no pole is near.

#include <gtest/gtest.h>

#include <string>

#include "exact/ExactProperties.h"
#include "exact/HostileProblems.h"
#include "exact/Solve.h"

namespace simps {
namespace {

// 1,000 problems natively; under an emulator or a sanitizer, where the
// differential test is cut to its first problems too, 300.
constexpr int kProblems = SIMPS_EXACT_PROBLEMS_PER_KIND < 225 ? 300 : 1000;

TEST(ExactHostile, VerdictsAndValuesKeepTheirPromises) {
    test::Hostile hostile(0x5EED31);
    int values = 0, divergent = 0;
    for (int i = 0; i < kProblems; ++i) {
        const test::Hostile::Made made = hostile.Make();
        SCOPED_TRACE("problem " + std::to_string(i) + ": " + made.description);
        const exact::Integral integral = exact::Solve(made.problem);
        EXPECT_EQ(test::VerdictFault(made.problem, integral), "");
        EXPECT_EQ(test::ValueFault(made.problem, integral), "");
        (integral.verdict == exact::Verdict::Diverges ? divergent : values) += 1;
    }
    // The structures reach both verdicts.
    EXPECT_GT(values, 30);
    EXPECT_GT(divergent, 30);
}

}  // namespace
}  // namespace simps
