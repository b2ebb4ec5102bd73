// The integrand and one Simpson value: exact results and the first fault.

#include "EngineTestSupport.h"
#include "EngineValues.h"
#include "Reference.h"
#include "numeric/PowerOfTen.h"

namespace simps {
namespace {

using test::Bits;
using test::ExpectError;
using test::Inputs;
using test::Int;
using test::Quotient;
using test::SameBits;

CalculationState Make(const Inputs& in) { return in.Make(); }

TEST(Integrand, HornerInFullThenOneDivision) {
    // F(x) = 0.3x^3 - 1.7x^2 + 2.1x + 0.9 over G(x) = 0.2x^3 + 1.1x^2 - 0.4x + 3.7,
    // coefficients not representable as doubles: every rounding counts.
    auto tenths = [](std::int64_t n) { return Quotient(n, 10); };
    Inputs in{0, 1, tenths(3), tenths(-17), tenths(21), tenths(9), tenths(2), tenths(11), tenths(-4), tenths(37)};
    CalculationState s = Make(in);
    for (Extended x : {Int(0), Int(1), Quotient(-5, 2), tenths(1), Int(10000000000), Quotient(-7, 3)})
        EXPECT_TRUE(SameBits(test::ReferenceIntegrand(in, x), s.Integrand(x))) << test::Describe(x);
    // 1/x is one division of 1 by x.
    Inputs reciprocal{0, 0, 0, 0, 0, 1, 0, 0, 1, 0};
    CalculationState inv = Make(reciprocal);
    EXPECT_TRUE(SameBits(Bits(0, 0x3FFD, 0xAAAAAAAAAAAAAAAB), inv.Integrand(Int(3))));
    ExpectError<EZeroDivide>([&] { inv.Integrand(Int(0)); }, "Floating point division by zero");
    CalculationState zero;  // every coefficient 0: 0/0
    ExpectError<EInvalidOp>([&] { zero.Integrand(Int(1)); },
                            "Invalid floating point operation");
    test::ExpectCleanUnit();
}

TEST(SimpsonSum, EqualLimitsGiveZero) {
    // h = 0: h * sum is +0 for a positive sum, whatever n.
    const Extended oneAndAHalf = Quotient(3, 2);
    Inputs in{oneAndAHalf, oneAndAHalf, 1, -2, 3, 4, 0, 0, 1, 2};
    CalculationState s = Make(in);
    for (std::int32_t n : {4, 8, 16, 1024})
        EXPECT_TRUE(SameBits(Bits(0, 0, 0), s.SimpsonSum(n))) << n;
}

TEST(SimpsonSum, ConstantOneOverOneToTwoIsExactlyOne) {
    // The weights sum to 3n and h * 3n * T rounds to 1.
    CalculationState s = Make({1, 2, 0, 0, 0, 1, 0, 0, 0, 1});
    EXPECT_TRUE(SameBits(Bits(0, 0x3FFF, 0x8000000000000000), s.SimpsonSum(4)));
    EXPECT_TRUE(SameBits(Bits(0, 0x3FFF, 0x8000000000000000), s.SimpsonSum(8)));
}

TEST(SimpsonSum, CubicIsIntegratedExactly) {
    // F = x^3, G = 1 over [0, 1]: every abscissa, value and partial sum is exact.
    CalculationState s = Make({0, 1, 1, 0, 0, 0, 0, 0, 0, 1});
    for (std::int32_t n : {4, 8, 16, 32})
        EXPECT_TRUE(SameBits(Bits(0, 0x3FFD, 0x8000000000000000), s.SimpsonSum(n))) << n;
    // Reversed limits: exactly -1/4.
    CalculationState reversed = Make({1, 0, 1, 0, 0, 0, 0, 0, 0, 1});
    for (std::int32_t n : {4, 8, 16, 32})
        EXPECT_TRUE(SameBits(Bits(1, 0x3FFD, 0x8000000000000000), reversed.SimpsonSum(n))) << n;
}

TEST(SimpsonSum, ReversedLimitsNegateUpToRounding) {
    Inputs forward{1, 2, 0, 0, 0, 1, 0, 0, 1, 0};
    Inputs backward{2, 1, 0, 0, 0, 1, 0, 0, 1, 0};
    CalculationState fs = Make(forward), bs = Make(backward);
    for (std::int32_t n : {4, 64, 1000}) {
        const Extended there = fs.SimpsonSum(n), back = bs.SimpsonSum(n);
        EXPECT_NEAR(test::ToDouble(there), -test::ToDouble(back), 1e-17);
        EXPECT_TRUE(SameBits(test::ReferenceSimpsonSum(backward, n), back));
    }
}

// ---------------------------------------------------------------------------
// Faults: the first faulting operation decides the error.

struct FaultCase {
    const char* name;
    Inputs in;
    std::int32_t n;
    enum { kZeroDivide, kInvalid, kOverflow } fault;
};

void ExpectFault(const FaultCase& fc) {
    SCOPED_TRACE(fc.name);
    CalculationState s = Make(fc.in);
    auto run = [&] { s.SimpsonSum(fc.n); };
    switch (fc.fault) {
        case FaultCase::kZeroDivide: ExpectError<EZeroDivide>(run, "Floating point division by zero"); break;
        case FaultCase::kInvalid: ExpectError<EInvalidOp>(run, "Invalid floating point operation"); break;
        case FaultCase::kOverflow: ExpectError<EOverflow>(run, "Floating point overflow"); break;
    }
    test::ExpectCleanUnit();
}

TEST(SimpsonSumFaults, AtTheFirstValue) {
    const Extended big = ScaleByPowerOfTen(Int(1), 4000), tiny = ScaleByPowerOfTen(Int(1), -4000);
    const Extended largest = test::LargestFinite();
    const FaultCase cases[] = {
        // F = 1, G = x, a = 0: 1/0.
        {"one over x at zero", {0, 1, 0, 0, 0, 1, 0, 0, 1, 0}, 4, FaultCase::kZeroDivide},
        // G = x, a = 0, every other coefficient 0 (so F = 0): the first value is 0/0,
        // an invalid operation rather than a division by zero.
        {"zero over x at zero", {0, 1, 0, 0, 0, 0, 0, 0, 1, 0}, 4, FaultCase::kInvalid},
        // F = x, G = x over [0, 1]: 0/0.
        {"x over x at zero", {0, 1, 0, 0, 1, 0, 0, 0, 1, 0}, 4, FaultCase::kInvalid},
        {"all coefficients zero", {1, 2, 0, 0, 0, 0, 0, 0, 0, 0}, 4, FaultCase::kInvalid},
        // 1e4000 / 1e-4000.
        {"huge quotient", {1, 2, 0, 0, 0, big, 0, 0, 0, tiny}, 4, FaultCase::kOverflow},
        // The zero of G is at b: the value at b comes second.
        {"zero at b", {-1, 0, 0, 0, 0, 1, 0, 0, 1, 0}, 4, FaultCase::kZeroDivide},
        // b - a overflows after both end values.
        {"step overflows", {-largest, largest, 0, 0, 0, 1, 0, 0, 0, 1}, 4, FaultCase::kOverflow},
        // A G tiny but not zero: overflow, never division by zero.
        {"tiny denominator", {1, 2, 0, 0, 0, 1, 0, 0, 0, test::SmallestNormal() / Int(4)}, 4, FaultCase::kOverflow},
    };
    for (const auto& fc : cases) ExpectFault(fc);
}

TEST(SimpsonSumFaults, AtInteriorPoints) {
    const Extended quarter = Quotient(1, 4), half = Quotient(1, 2), threeQuarters = Quotient(3, 4);
    const FaultCase cases[] = {
        // G = x - 1/2 over [0, 1], n = 4: zero at x = a + 2h, the second point of the
        // first pair.
        {"1/(x-1/2) at a+2h", {0, 1, 0, 0, 0, 1, 0, 0, 1, -half}, 4, FaultCase::kZeroDivide},
        {"(x-1/2)/(x-1/2) at a+2h", {0, 1, 0, 0, 1, -half, 0, 0, 1, -half}, 4, FaultCase::kInvalid},
        // G = x - 1/4: the first interior point, weight 4.
        {"1/(x-1/4) at a+h", {0, 1, 0, 0, 0, 1, 0, 0, 1, -quarter}, 4, FaultCase::kZeroDivide},
        // The last interior point, handled after the pairs.
        {"1/(x-3/4) at b-h", {0, 1, 0, 0, 0, 1, 0, 0, 1, -threeQuarters}, 4, FaultCase::kZeroDivide},
        // Zeros in a later stretch of a long sum: x = 3/4 is point 196608 of 2^18.
        {"zero in a later stretch", {0, 1, 0, 0, 0, 1, 0, 0, 1, -threeQuarters}, 1 << 18, FaultCase::kZeroDivide},
        {"0/0 in a later stretch", {0, 1, 0, 0, 1, -threeQuarters, 0, 0, 1, -threeQuarters}, 1 << 18,
         FaultCase::kInvalid},
    };
    for (const auto& fc : cases) ExpectFault(fc);
}

TEST(SimpsonSumFaults, OperandsThatAreNotDoubles) {
    // b = 0.3 (not a double), so h = b/4 is not one either; G = x - b/2 is zero at
    // x = a + 2h = b/2 exactly.
    const Extended b = Quotient(3, 10), two = Int(2);
    ExpectFault({"1/(x-b/2)", {0, b, 0, 0, 0, 1, 0, 0, 1, -(b / two)}, 4, FaultCase::kZeroDivide});
    ExpectFault({"(x-b/2)/(x-b/2)", {0, b, 0, 0, 1, -(b / two), 0, 0, 1, -(b / two)}, 4, FaultCase::kInvalid});
    // Coefficients beyond the double range take the portable loop.
    const Extended big = ScaleByPowerOfTen(Int(1), 400);
    ExpectFault({"portable loop", {0, 1, 0, 0, 0, big, 0, 0, big, -(big / two)}, 4, FaultCase::kZeroDivide});
}

TEST(SimpsonSumFaults, TwoFaultsInOnePairTheFirstDecides) {
    // G = (x - 1/4)(x - 1/2) = x^2 - 0.75x + 0.125 is zero at both points of the
    // first pair (n = 4); F decides which of them divides 0 by 0.
    const Extended q = Int(1), r = -Quotient(3, 4), t = Quotient(1, 8);
    // F = x - 1/2: 1/0-type at x = 1/4, then 0/0 at x = 1/2.
    ExpectFault({"1/0 then 0/0", {0, 1, 0, 0, 1, -Quotient(1, 2), 0, q, r, t}, 4, FaultCase::kZeroDivide});
    // F = x - 1/4: 0/0 at x = 1/4, then 1/0-type at x = 1/2.
    ExpectFault({"0/0 then 1/0", {0, 1, 0, 0, 1, -Quotient(1, 4), 0, q, r, t}, 4, FaultCase::kInvalid});
    // Neighbouring zeros in a later stretch: G = (x - 3/4)(x - 3/4 - 2^-18), n = 2^18.
    const Extended u = Quotient(3, 4), v = u + test::TwoTo(-18);
    ExpectFault({"later stretch, 1/0 first", {0, 1, 0, 0, 1, -v, 0, 1, -(u + v), u * v}, 1 << 18,
                 FaultCase::kZeroDivide});
    ExpectFault({"later stretch, 0/0 first", {0, 1, 0, 0, 1, -u, 0, 1, -(u + v), u * v}, 1 << 18,
                 FaultCase::kInvalid});
}

TEST(SimpsonSumFaults, SumOverflowsInsideTheLoop) {
    // a = b = 2^16381, F = x, G = 1, h = 0: the end values sum to 2^16382; the
    // point i = 1 adds 2^16383, the point i = 2 takes the sum past the largest value.
    const Extended a = test::TwoTo(16381);
    ExpectFault({"sum", {a, a, 0, 0, 1, 0, 0, 0, 0, 1}, 1 << 18, FaultCase::kOverflow});
}

TEST(SimpsonSumFaults, OverflowBeforeALaterInvalidOperationWins) {
    // F = f - 2f x, G = x - 1/2 over [0, 1], n = 4: the values are -2f except at
    // x = 1/2, where F = G = 0. The end values sum to -4f; at x = 1/4 the weighted
    // value 4 * (-2f) = -8f overflows, one point before the 0/0 at x = 1/2.
    const Extended f = test::LargestFinite() / Int(5), half = Quotient(1, 2);
    Inputs in{0, 1, 0, 0, Int(-2) * f, f, 0, 0, 1, -half};
    ExpectFault({"overflow first", in, 4, FaultCase::kOverflow});
    // Without the overflow the invalid operation is what remains.
    Inputs smaller{0, 1, 0, 0, -2, 1, 0, 0, 1, -half};
    ExpectFault({"then 0/0", smaller, 4, FaultCase::kInvalid});
}

TEST(SimpsonSumFaults, UnderflowIsSilent) {
    // 1e-4000 / 1e1000 is below the smallest denormal: every value is 0.
    Inputs in{1, 2, 0, 0, 0, ScaleByPowerOfTen(Int(1), -4000), 0, 0, 0, ScaleByPowerOfTen(Int(1), 1000)};
    CalculationState s = Make(in);
    EXPECT_TRUE(SameBits(Bits(0, 0, 0), s.SimpsonSum(8)));
    EXPECT_TRUE(SameBits(Bits(0, 0, 0), s.SimpsonSum(1 << 18)));
}

TEST(SimpsonSumFaults, AfterAFaultTheNextSumIsAsFresh) {
    Inputs good{1, 2, 0, 0, 0, 1, 0, 0, 1, 0};
    const Extended expected = test::ReferenceSimpsonSum(good, 1 << 17);
    const Extended f = test::LargestFinite() / Int(5), half = Quotient(1, 2), threeQuarters = Quotient(3, 4);
    const Inputs bad[] = {
        {0, 1, 0, 0, 0, 1, 0, 0, 1, -half},
        {0, 1, 0, 0, 1, -threeQuarters, 0, 0, 1, -threeQuarters},
        {0, 1, 0, 0, Int(-2) * f, f, 0, 0, 1, -half},
    };
    for (const auto& in : bad) {
        CalculationState s = Make(in);
        for (std::int32_t n : {4, 1 << 18}) {
            EXPECT_THROW(s.SimpsonSum(n), EMathError);
            test::ExpectCleanUnit();
            CalculationState next = Make(good);
            EXPECT_TRUE(SameBits(expected, next.SimpsonSum(1 << 17)));
        }
    }
}

}  // namespace
}  // namespace simps
