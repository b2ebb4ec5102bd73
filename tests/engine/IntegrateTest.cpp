// The refinement by doubling, the rounding to a multiple of eps, the bound and
// the progress hook.

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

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
using test::TwoTo;

CalculationState Make(const Inputs& in) { return in.Make(); }

const Inputs kReciprocal{1, 2, 0, 0, 0, 1, 0, 0, 1, 0};  // 1/x over [1, 2]

// Records the counts the hook sees; says stop once n reaches `stopAt`.
struct Recorder {
    std::vector<std::int32_t> counts;
    std::int32_t stopAt = 0;

    static bool Callback(void* context, std::int32_t n) {
        auto* self = static_cast<Recorder*>(context);
        self->counts.push_back(n);
        return self->stopAt == 0 || n < self->stopAt;
    }
    ProgressHook Hook() { return {&Recorder::Callback, this}; }
};

std::vector<std::int32_t> Doublings(std::int32_t last) {
    std::vector<std::int32_t> v;
    for (std::int32_t n = 4; n <= last; n *= 2) v.push_back(n);
    return v;
}

TEST(Integrate, OneOverXToAHundredth) {
    CalculationState s = Make(kReciprocal);
    Recorder rec;
    Extended result = s.Integrate(test::EpsHundredth(), rec.Hook());
    EXPECT_EQ(s.LastCount(), 8);
    EXPECT_EQ(rec.counts, Doublings(8));
    // The last value, from the reference, is about 0.6931545306545307; it rounds to 69 eps.
    const Extended last = test::ReferenceSimpsonSum(kReciprocal, 8);
    EXPECT_NEAR(test::ToDouble(last), 0.6931545306545307, 1e-16);
    EXPECT_TRUE(SameBits(Int(69) * test::EpsHundredth(), result));
    EXPECT_TRUE(SameBits(Abs(last - test::ReferenceSimpsonSum(kReciprocal, 4)), s.LastDifference()));
    EXPECT_TRUE(SameBits(last, s.LastValue()));
}

TEST(Integrate, OneOverXToTheLowestEps) {
    CalculationState s = Make(kReciprocal);
    Recorder rec;
    Extended result = s.Integrate(test::EpsLowest(), rec.Hook());
    EXPECT_EQ(s.LastCount(), 4096);
    EXPECT_EQ(rec.counts, Doublings(4096));
    const Extended last = test::ReferenceSimpsonSum(kReciprocal, 4096);
    EXPECT_NEAR(test::ToDouble(last), 0.6931471805599454, 1e-16);
    // S / eps = 69314718055994.5...: the multiple 69314718055995.
    EXPECT_TRUE(SameBits(Int(69314718055995) * test::EpsLowest(), result));
    EXPECT_TRUE(s.LastDifference() < test::EpsLowest());
}

TEST(Integrate, WithoutAHookTheSameBits) {
    CalculationState hooked = Make(kReciprocal), plain = Make(kReciprocal);
    Recorder rec;
    EXPECT_TRUE(SameBits(plain.Integrate(test::EpsLowest()), hooked.Integrate(test::EpsLowest(), rec.Hook())));
}

TEST(Integrate, EqualLimitsStopAfterEightAtZero) {
    const Extended oneAndAHalf = Quotient(3, 2);
    CalculationState s = Make({oneAndAHalf, oneAndAHalf, 0, 0, 0, 1, 0, 0, 1, 0});
    EXPECT_TRUE(SameBits(Bits(0, 0, 0), s.Integrate(test::EpsLowest())));
    EXPECT_EQ(s.LastCount(), 8);
}

TEST(Integrate, ExactCubicStopsAfterEight) {
    CalculationState s = Make({0, 1, 1, 0, 0, 0, 0, 0, 0, 1});  // x^3 over [0, 1]
    Extended result = s.Integrate(test::EpsLowest());
    EXPECT_EQ(s.LastCount(), 8);
    EXPECT_TRUE(SameBits(Bits(0, 0, 0), s.LastDifference()));
    EXPECT_TRUE(SameBits(Int(25000000000000) * test::EpsLowest(), result));
}

TEST(Integrate, UnderflowingValuesGiveZero) {
    // f = 1e-4000, t = 1e1000 over [1, 2]: every value is 0, silently.
    Inputs in{1, 2, 0, 0, 0, ScaleByPowerOfTen(Int(1), -4000), 0, 0, 0, ScaleByPowerOfTen(Int(1), 1000)};
    CalculationState s = Make(in);
    EXPECT_TRUE(SameBits(Bits(0, 0, 0), s.Integrate(test::EpsHundredth())));
    test::ExpectCleanUnit();
}

TEST(Integrate, ADifferenceEqualToEpsGoesOn) {
    // With eps exactly |S8 - S4| (exact: the two are within a factor of 2) the loop
    // does not stop at 8; one unit more and it does.
    const Extended s4 = test::ReferenceSimpsonSum(kReciprocal, 4);
    const Extended s8 = test::ReferenceSimpsonSum(kReciprocal, 8);
    const Extended eps = Abs(s8 - s4);
    CalculationState s = Make(kReciprocal);
    s.Integrate(eps);
    EXPECT_EQ(s.LastCount(), 16);
    EXPECT_TRUE(SameBits(Abs(test::ReferenceSimpsonSum(kReciprocal, 16) - s8), s.LastDifference()));
    s.Integrate(test::NextUp(eps));
    EXPECT_EQ(s.LastCount(), 8);
    EXPECT_TRUE(SameBits(eps, s.LastDifference()));
}

// F = f, G = 1 over [0, 1]: S4 = S8 = (3f) * T exactly as the reference computes it.
Inputs Constant(Extended f) { return {0, 1, 0, 0, 0, f, 0, 0, 0, 1}; }

TEST(IntegrateRounding, AboveTwoToTheSixtyFourMinusKTiesGoToEven) {
    // S / eps near 9e18 > 2^64 - 10^19: S/eps + 10^19 lies where the spacing is 2,
    // so an odd quotient m becomes the neighbour that is a multiple of 4 (10^19 is one).
    const Extended eps = test::EpsLowest();
    int checked = 0;
    for (int k = 0; k < 64 && checked < 4; ++k) {
        const Inputs in = Constant(Int(90000) + Int(k) * TwoTo(-20));
        const Extended sValue = test::ReferenceSimpsonSum(in, 8);
        ASSERT_TRUE(SameBits(sValue, test::ReferenceSimpsonSum(in, 4)));
        const Extended quotient = sValue / eps;
        ASSERT_TRUE(quotient > Int(8450000000000000000)) << test::Describe(quotient);
        ASSERT_TRUE(quotient < TwoTo(63)) << test::Describe(quotient);
        const auto m = static_cast<std::uint64_t>(test::Truncate(quotient));
        if (Extended::FromUnsigned(m) != quotient || m % 2 == 0) continue;  // an odd integer
        const std::uint64_t even = (m + 1) % 4 == 0 ? m + 1 : m - 1;
        CalculationState s = Make(in);
        Extended result = s.Integrate(eps);
        EXPECT_EQ(s.LastCount(), 8);
        EXPECT_TRUE(SameBits(Extended::FromUnsigned(even) * eps, result)) << "m = " << m;
        EXPECT_FALSE(SameBits(Extended::FromUnsigned(m) * eps, result));
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

TEST(IntegrateRounding, BelowTheBoundRoundsToNearest) {
    const Extended eps = test::EpsHundredth();
    // Quotients of either sign, rounded up and down, none of them near a tie:
    // 0.123456789, 0.987654321, 5.5555, -0.123456789, -7.2537.
    const Extended values[] = {Quotient(123456789, 1000000000), Quotient(987654321, 1000000000),
                               Quotient(55555, 10000), Quotient(-123456789, 1000000000), Quotient(-72537, 10000)};
    for (Extended f : values) {
        const Inputs in = Constant(f);
        const Extended sValue = test::ReferenceSimpsonSum(in, 8);
        const Extended quotient = sValue / eps;
        const Extended nearest = test::RoundToInteger(quotient);
        ASSERT_TRUE(Abs(quotient - nearest) < Quotient(45, 100)) << test::Describe(quotient);
        CalculationState s = Make(in);
        EXPECT_TRUE(SameBits(nearest * eps, s.Integrate(eps))) << test::Describe(f);
    }
}

TEST(IntegrateRounding, SmallNegativeRoundsToPositiveZero) {
    // S about -0.3 eps: S/eps + 10^19 rounds to 10^19, minus 10^19 is +0.
    const Extended eps = test::EpsLowest();
    const Extended f = Quotient(-3, 10) * eps;
    CalculationState s = Make(Constant(f));
    Extended result = s.Integrate(eps);
    EXPECT_TRUE(test::ReferenceSimpsonSum(Constant(f), 8) < Int(0));
    EXPECT_TRUE(SameBits(Bits(0, 0, 0), result));
}

TEST(IntegrateRounding, HugeQuotientOverflows) {
    // S about 1e4920 with eps 1e-14: S / eps overflows.
    const Extended big = ScaleByPowerOfTen(Int(1), 4920);
    CalculationState s = Make(Constant(big));
    ExpectError<EOverflow>([&] { s.Integrate(test::EpsLowest()); }, "Floating point overflow");
    test::ExpectCleanUnit();
}

// ---------------------------------------------------------------------------
// The bound and the hook.

// 1/x over [-1, 2]: h = 3/n, the abscissae -1 + 3k/n are exact and never 0, so
// the pole is never hit and the values never settle.
const Inputs kPoleInside{-1, 2, 0, 0, 0, 1, 0, 0, 1, 0};

TEST(IntegrateBound, NoSamplePointHitsThePole) {
    for (std::int32_t n : {4, 8, 1024, 1 << 20}) {
        Extended x = Int(-1);
        const Extended h = Int(3) / Int(n);
        for (std::int32_t i = 1; i < n; ++i) {
            x = x + h;
            ASSERT_TRUE(x != Int(0)) << n << " " << i;
        }
    }
}

TEST(IntegrateBound, StopsWithConvergenceErrorAtTheBound) {
    CalculationState s = Make(kPoleInside);
    EXPECT_EQ(CalculationStateTesting::Bound(s), kMaxSubintervals);
    EXPECT_EQ(kMaxSubintervals, 1073741824);
    CalculationStateTesting::SetBound(s, 1 << 12);
    Recorder rec;
    ExpectError<EConvergenceError>([&] { s.Integrate(test::EpsHundredth(), rec.Hook()); },
                                   "Integral did not converge within 4096 subintervals");
    EXPECT_EQ(s.LastCount(), 4096);
    EXPECT_TRUE(s.LastDifference() >= test::EpsHundredth());
    EXPECT_EQ(rec.counts, Doublings(4096));
    // It is an arithmetic error.
    EXPECT_THROW(s.Integrate(test::EpsHundredth()), EMathError);
    test::ExpectCleanUnit();
}

TEST(IntegrateBound, ConvergingAtTheBoundIsAResult) {
    // x^3 converges at 8; with the bound at 8 that is still a result.
    CalculationState s = Make({0, 1, 1, 0, 0, 0, 0, 0, 0, 1});
    CalculationStateTesting::SetBound(s, 8);
    EXPECT_NO_THROW(s.Integrate(test::EpsLowest()));
    EXPECT_EQ(s.LastCount(), 8);
}

TEST(IntegrateBound, TheRealBoundIsReached) {
#if SIMPS_CHECK_KERNELS
    // About 2^30 evaluations, each stretch run twice, the second time checked
    // operation by operation: many minutes. The optimised build runs it.
    GTEST_SKIP() << "too long with the kernels cross-checked";
#endif
#if SIMPS_SLOW_ARITHMETIC && !defined(SIMPS_LONG_TESTS)
    // About 2^30 evaluations: a minute and a half in the software arithmetic,
    // many times that under an emulator. The counting and the bound are the
    // same code whatever the arithmetic, and the x87 builds run this test; here
    // it is one of the long tests (SIMPS_LONG_TESTS).
    GTEST_SKIP() << "about 2^30 evaluations: a long test with this arithmetic";
#endif
    // The pass for 2^30 starts (the hook sees it), so the passes up to 2^29
    // found no agreement; cancelling there spares the last, longest pass.
    CalculationState s = Make(kPoleInside);
    Recorder rec;
    rec.stopAt = kMaxSubintervals;
    ExpectError<ECalculationCancelled>([&] { s.Integrate(test::EpsHundredth(), rec.Hook()); }, "Calculation cancelled");
    ASSERT_FALSE(rec.counts.empty());
    EXPECT_EQ(rec.counts.back(), kMaxSubintervals);
    EXPECT_EQ(s.LastCount(), kMaxSubintervals / 2);
}

TEST(IntegrateHook, CalledBetweenStretchesOfALongPass) {
    // n = 2^19: 2^18 - 1 pairs of interior points, four stretches.
    CalculationState s = Make(kPoleInside);
    CalculationStateTesting::SetBound(s, 1 << 19);
    Recorder rec;
    EXPECT_THROW(s.Integrate(test::EpsHundredth(), rec.Hook()), EConvergenceError);
    for (std::int32_t n : {1 << 18, 1 << 19}) {
        const auto calls = std::count(rec.counts.begin(), rec.counts.end(), n);
        EXPECT_GE(calls, 2) << n;          // at least one call inside the pass
        EXPECT_LE(calls, n / 65536 + 1) << n;  // never per point
    }
    EXPECT_TRUE(std::is_sorted(rec.counts.begin(), rec.counts.end()));
}

TEST(IntegrateHook, CancellingMidPassIsNotAMathError) {
    CalculationState s = Make(kReciprocal);
    struct Stopper {
        int calls = 0;
        static bool Callback(void* context, std::int32_t n) {
            auto* self = static_cast<Stopper*>(context);
            return !(n == (1 << 19) && ++self->calls == 2);  // inside the pass for 2^19
        }
    } stopper;
    const Extended tiny = ScaleByPowerOfTen(Int(1), -30);  // never reached: runs until cancelled
    CalculationStateTesting::SetBound(s, 1 << 20);
    try {
        s.Integrate(tiny, {&Stopper::Callback, &stopper});
        ADD_FAILURE() << "not cancelled";
    } catch (const EMathError&) {
        ADD_FAILURE() << "cancelling is not an arithmetic error";
    } catch (const ECalculationCancelled& e) {
        EXPECT_EQ(e.Message(), "Calculation cancelled");
    }
    // The next calculation is as in a fresh state.
    CalculationState fresh = Make(kReciprocal);
    EXPECT_TRUE(SameBits(fresh.Integrate(test::EpsLowest()), s.Integrate(test::EpsLowest())));
    EXPECT_EQ(s.LastCount(), 4096);
}

TEST(IntegrateFaults, AfterAnyFaultTheNextResultIsAsFresh) {
    CalculationState fresh = Make(kReciprocal);
    const Extended expected = fresh.Integrate(test::EpsHundredth());
    const Inputs faulting[] = {
        {0, 1, 0, 0, 0, 1, 0, 0, 1, 0},                                                   // 1/0
        {0, 1, 0, 0, 1, 0, 0, 0, 1, 0},                                                   // 0/0
        {1, 2, 0, 0, 0, 0, 0, 0, 0, 0},                                                   // all zero
        {1, 2, 0, 0, 0, ScaleByPowerOfTen(Int(1), 4000), 0, 0, 0, ScaleByPowerOfTen(Int(1), -4000)},
        {0, 1, 0, 0, 0, 1, 0, 0, 1, -Quotient(3, 4)},                                     // interior
    };
    for (const auto& in : faulting) {
        CalculationState s = Make(in);
        EXPECT_THROW(s.Integrate(test::EpsHundredth()), EMathError);
        test::ExpectCleanUnit();
        kReciprocal.LoadInto(s);
        EXPECT_TRUE(SameBits(expected, s.Integrate(test::EpsHundredth())));
        // A second faulting calculation reports its own error the same way.
        in.LoadInto(s);
        EXPECT_THROW(s.Integrate(test::EpsHundredth()), EMathError);
    }
    EXPECT_TRUE(SameBits(Int(69) * test::EpsHundredth(), expected));
}

TEST(IntegrateControlWord, TheCallersPrecisionAndRoundingDoNotCount) {
    // A thread whose arithmetic is left rounding to 53 bits and upwards gets the
    // same bits, on one thread and with helpers, and its own words back.
    CalculationState standard = Make(kReciprocal);
    const Extended expected = standard.Integrate(test::EpsLowest());
    const Extended expectedLong = Make(kPoleInside).SimpsonSum(1 << 12);
    std::thread([&] {
        const std::uint16_t doubleUp = 0x0A7F;  // 53-bit precision, round up, all masked
        fpu::RestoreControlWords(StandardControlWord, doubleUp);
        const std::uint16_t unitWord = fpu::UnitControlWord();
        for (int helpers : {0, 1}) {
            CalculationState s = Make(kReciprocal);
            if (helpers > 0) CalculationStateTesting::SetPlan(s, {1, 4, helpers, true});
            EXPECT_TRUE(SameBits(expected, s.Integrate(test::EpsLowest()))) << helpers;
            EXPECT_EQ(fpu::ControlWord(), StandardControlWord);
            EXPECT_EQ(fpu::UnitControlWord(), unitWord);
        }
        // The same sum under the word that Integrate sets, from that thread.
        CalculationState pole = Make(kPoleInside);
        CalculationStateTesting::SetPlan(pole, {1, 4, 1, true});
        {
            ControlWordScope scope(StandardControlWord);
            EXPECT_TRUE(SameBits(expectedLong, pole.SimpsonSum(1 << 12)));
        }
    }).join();
}

}  // namespace
}  // namespace simps
