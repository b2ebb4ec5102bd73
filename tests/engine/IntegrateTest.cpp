// The refinement by doubling, the rounding to a multiple of eps, the bound and
// the progress hook.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "Reference.h"
#include "numeric/PowerOfTen.h"

namespace simps {
namespace {

using test::Bits;
using test::ExpectError;
using test::Inputs;
using test::SameBits;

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
    const long double last = test::ReferenceSimpsonSum(kReciprocal, 8);
    EXPECT_NEAR(static_cast<double>(last), 0.6931545306545307, 1e-16);
    EXPECT_TRUE(SameBits(69 * test::EpsHundredth().value(), result));
    EXPECT_TRUE(SameBits(__builtin_fabsl(last - test::ReferenceSimpsonSum(kReciprocal, 4)), s.LastDifference()));
}

TEST(Integrate, OneOverXToTheLowestEps) {
    CalculationState s = Make(kReciprocal);
    Recorder rec;
    Extended result = s.Integrate(test::EpsLowest(), rec.Hook());
    EXPECT_EQ(s.LastCount(), 4096);
    EXPECT_EQ(rec.counts, Doublings(4096));
    const long double last = test::ReferenceSimpsonSum(kReciprocal, 4096);
    EXPECT_NEAR(static_cast<double>(last), 0.6931471805599454, 1e-16);
    // S / eps = 69314718055994.5...: the multiple 69314718055995.
    EXPECT_TRUE(SameBits(69314718055995.0L * test::EpsLowest().value(), result));
    EXPECT_LT(s.LastDifference().value(), test::EpsLowest().value());
}

TEST(Integrate, WithoutAHookTheSameBits) {
    CalculationState hooked = Make(kReciprocal), plain = Make(kReciprocal);
    Recorder rec;
    EXPECT_TRUE(SameBits(plain.Integrate(test::EpsLowest()), hooked.Integrate(test::EpsLowest(), rec.Hook())));
}

TEST(Integrate, EqualLimitsStopAfterEightAtZero) {
    CalculationState s = Make({1.5L, 1.5L, 0, 0, 0, 1, 0, 0, 1, 0});
    EXPECT_TRUE(SameBits(Bits(0, 0, 0), s.Integrate(test::EpsLowest())));
    EXPECT_EQ(s.LastCount(), 8);
}

TEST(Integrate, ExactCubicStopsAfterEight) {
    CalculationState s = Make({0, 1, 1, 0, 0, 0, 0, 0, 0, 1});  // x^3 over [0, 1]
    Extended result = s.Integrate(test::EpsLowest());
    EXPECT_EQ(s.LastCount(), 8);
    EXPECT_TRUE(SameBits(Bits(0, 0, 0), s.LastDifference()));
    EXPECT_TRUE(SameBits(25000000000000.0L * test::EpsLowest().value(), result));
}

TEST(Integrate, UnderflowingValuesGiveZero) {
    // f = 1e-4000, t = 1e1000 over [1, 2]: every value is 0, silently.
    Inputs in{1, 2, 0, 0, 0, ScaleByPowerOfTen(1, -4000).value(), 0, 0, 0, ScaleByPowerOfTen(1, 1000).value()};
    CalculationState s = Make(in);
    EXPECT_TRUE(SameBits(Bits(0, 0, 0), s.Integrate(test::EpsHundredth())));
    test::ExpectCleanUnit();
}

TEST(Integrate, ADifferenceEqualToEpsGoesOn) {
    // With eps exactly |S8 - S4| (exact: the two are within a factor of 2) the loop
    // does not stop at 8; one unit more and it does.
    const long double s4 = test::ReferenceSimpsonSum(kReciprocal, 4);
    const long double s8 = test::ReferenceSimpsonSum(kReciprocal, 8);
    const long double eps = __builtin_fabsl(s8 - s4);
    CalculationState s = Make(kReciprocal);
    s.Integrate(eps);
    EXPECT_EQ(s.LastCount(), 16);
    EXPECT_TRUE(SameBits(__builtin_fabsl(test::ReferenceSimpsonSum(kReciprocal, 16) - s8), s.LastDifference()));
    s.Integrate(__builtin_nextafterl(eps, 1));
    EXPECT_EQ(s.LastCount(), 8);
    EXPECT_TRUE(SameBits(eps, s.LastDifference()));
}

// F = f, G = 1 over [0, 1]: S4 = S8 = (3f) * T exactly as the reference computes it.
Inputs Constant(long double f) { return {0, 1, 0, 0, 0, f, 0, 0, 0, 1}; }

TEST(IntegrateRounding, AboveTwoToTheSixtyFourMinusKTiesGoToEven) {
    // S / eps near 9e18 > 2^64 - 10^19: S/eps + 10^19 lies where the spacing is 2,
    // so an odd quotient m becomes the neighbour that is a multiple of 4 (10^19 is one).
    const long double eps = test::EpsLowest().value();
    int checked = 0;
    for (int k = 0; k < 64 && checked < 4; ++k) {
        const Inputs in = Constant(90000.0L + k * 0x1p-20L);
        const long double sValue = test::ReferenceSimpsonSum(in, 8);
        ASSERT_TRUE(SameBits(sValue, test::ReferenceSimpsonSum(in, 4)));
        const long double quotient = sValue / eps;
        ASSERT_GT(quotient, 8.45e18L);
        ASSERT_LT(quotient, 0x1p63L);
        const auto m = static_cast<std::uint64_t>(quotient);
        if (static_cast<long double>(m) != quotient || m % 2 == 0) continue;  // an odd integer
        const std::uint64_t even = (m + 1) % 4 == 0 ? m + 1 : m - 1;
        CalculationState s = Make(in);
        Extended result = s.Integrate(eps);
        EXPECT_EQ(s.LastCount(), 8);
        EXPECT_TRUE(SameBits(static_cast<long double>(even) * eps, result)) << "m = " << m;
        EXPECT_FALSE(SameBits(static_cast<long double>(m) * eps, result));
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

TEST(IntegrateRounding, BelowTheBoundRoundsToNearest) {
    const long double eps = test::EpsHundredth().value();
    // Quotients of either sign, rounded up and down, none of them near a tie.
    for (long double f : {0.123456789L, 0.987654321L, 5.5555L, -0.123456789L, -7.2537L}) {
        const Inputs in = Constant(f);
        const long double sValue = test::ReferenceSimpsonSum(in, 8);
        const long double quotient = sValue / eps;
        const long double nearest = __builtin_roundl(quotient);
        ASSERT_LT(__builtin_fabsl(quotient - nearest), 0.45L);
        CalculationState s = Make(in);
        EXPECT_TRUE(SameBits(nearest * eps, s.Integrate(eps))) << static_cast<double>(f);
    }
}

TEST(IntegrateRounding, SmallNegativeRoundsToPositiveZero) {
    // S about -0.3 eps: S/eps + 10^19 rounds to 10^19, minus 10^19 is +0.
    const long double eps = test::EpsLowest().value();
    CalculationState s = Make(Constant(-0.3L * eps));
    Extended result = s.Integrate(eps);
    EXPECT_LT(test::ReferenceSimpsonSum(Constant(-0.3L * eps), 8), 0);
    EXPECT_TRUE(SameBits(Bits(0, 0, 0), result));
}

TEST(IntegrateRounding, HugeQuotientOverflows) {
    // S about 1e4920 with eps 1e-14: S / eps overflows.
    const long double big = ScaleByPowerOfTen(1, 4920).value();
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
        long double x = -1, h = 3.0L / n;
        for (std::int32_t i = 1; i < n; ++i) {
            x += h;
            ASSERT_NE(x, 0) << n << " " << i;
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
    EXPECT_GE(s.LastDifference().value(), test::EpsHundredth().value());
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
    const Extended tiny = ScaleByPowerOfTen(1, -30);  // never reached: runs until cancelled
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
        {1, 2, 0, 0, 0, ScaleByPowerOfTen(1, 4000).value(), 0, 0, 0, ScaleByPowerOfTen(1, -4000).value()},
        {0, 1, 0, 0, 0, 1, 0, 0, 1, -0.75L},                                              // interior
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
    EXPECT_TRUE(SameBits(69 * test::EpsHundredth().value(), expected));
}

#if SIMPS_EXTENDED_X87
TEST(IntegrateControlWord, TheCallersPrecisionAndRoundingDoNotCount) {
    // A thread whose unit rounds to 53 bits and upwards gets the same bits, on
    // one thread and with helpers, and its own word back.
    CalculationState standard = Make(kReciprocal);
    const Extended expected = standard.Integrate(test::EpsLowest());
    const Extended expectedLong = Make(kPoleInside).SimpsonSum(1 << 12);
    std::thread([&] {
        const std::uint16_t doubleUp = 0x0A7F;  // 53-bit precision, round up, all masked
        asm volatile("fldcw %0" : : "m"(doubleUp));
        for (int helpers : {0, 1}) {
            CalculationState s = Make(kReciprocal);
            if (helpers > 0) CalculationStateTesting::SetPlan(s, {1, 4, helpers, true});
            EXPECT_TRUE(SameBits(expected, s.Integrate(test::EpsLowest()))) << helpers;
            EXPECT_EQ(fpu::ControlWord(), StandardControlWord);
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
#endif

}  // namespace
}  // namespace simps
