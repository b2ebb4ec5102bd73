// The checks that refuse a closed form's value without making one: the
// bound on |I| from F's size and the roots' distances (also for a root
// nearer a limit than its digits tell), the sign and the bound from below
// where F / G keeps a sign.

#include <gtest/gtest.h>

#include <string>

#include "exact/Decimal.h"
#include "exact/Dyadic.h"
#include "exact/ExactSupport.h"
#include "exact/Solve.h"
#include "exact/ValueBounds.h"

namespace simps {
namespace {

using exact::Decimal;
using exact::Dyadic;
using exact::DyadicPolynomial;

// The check for the problem typed as `texts` (a < b), with G's roots as Solve finds them.
bool Within(const test::Texts& texts, const Decimal& value) {
    const exact::Problem p = test::Make(texts);
    const DyadicPolynomial F({Dyadic::From(p.f), Dyadic::From(p.e), Dyadic::From(p.d), Dyadic::From(p.c)});
    const DyadicPolynomial G({Dyadic::From(p.t), Dyadic::From(p.r), Dyadic::From(p.q), Dyadic::From(p.p)});
    const exact::Integral integral = exact::Solve(p);
    return exact::WithinBounds(F, G, Dyadic::From(p.a), Dyadic::From(p.b), integral.roots, value);
}

// "-4.57e210" as a Decimal.
Decimal Number(bool negative, const char* digits, int exponent) { return Decimal{negative, digits, exponent}; }

TEST(ExactValueBounds, RefuteAValueFarAboveTheBound) {
    // Roots 1.7e-1275 (beside b = 0) and +-7.2e490: |I| <= 1e-640 or so.
    const test::Texts poleBesideB{"0", "7.229293728685312594828e+215", "2.087187715227699779888e-2102",
                                  "-1.165770303154680895377e+344", "1.143039897531017628571e+8",
                                  "-5.924881391851256566756e-7", "-5.936437291306226985019e+989",
                                  "1.015592289449661562149e-285", "-1.863395960943876667016e-19", "0"};
    EXPECT_FALSE(Within(poleBesideB, Number(true, "457290995646843094404515890931", 211)));
    EXPECT_TRUE(Within(poleBesideB, Number(true, "5679436700985100183876182335980579249063", -642)));
}

TEST(ExactValueBounds, SignAndBoundFromBelowWhereFOverGKeepsASign) {
    const test::Texts reciprocal{"0", "0", "0", "1", "0", "0", "1", "0", "1", "2"};  // 1/x: ln 2
    EXPECT_TRUE(Within(reciprocal, Number(false, "693147180559945309417232121458", 0)));
    EXPECT_FALSE(Within(reciprocal, Number(true, "693147180559945309417232121458", 0)));  // the wrong sign
    EXPECT_FALSE(Within(reciprocal, Number(false, "693147180559945309417232121458", -30)));  // far below
    EXPECT_FALSE(Within(reciprocal, Number(false, "693147180559945309417232121458", 30)));   // far above
    EXPECT_FALSE(Within(reciprocal, Decimal{}));  // 0
    // (x - 1.5) / x changes sign in [1, 2]: its value 1 - 1.5 ln 2 < 0 has no sign to keep.
    const test::Texts changing{"0", "0", "1", "-1.5", "0", "0", "1", "0", "1", "2"};
    EXPECT_TRUE(Within(changing, Number(true, "39720770839", 0)));
    EXPECT_TRUE(Within(changing, Number(false, "39720770839", 0)));
}

TEST(ExactValueBounds, APoleCloserThanItsDigitsIsBoundedFromItsLimit) {
    // A root one unit above b = 1, nearer than its 20 digits tell: the
    // distance of every root from b, from G shifted there, still bounds
    // |I| = |ln(2^-63 / (1 + 2^-63))| = 43.7.
    const test::Texts beyond{"0", "0", "0", "1", "0", "0", "1", "-1.0000000000000000001084202172485504434", "0", "1"};
    EXPECT_TRUE(Within(beyond, Number(true, "4366827237527655", 2)));
    EXPECT_FALSE(Within(beyond, Number(true, "4366827237527655", 30)));
}

}  // namespace
}  // namespace simps
