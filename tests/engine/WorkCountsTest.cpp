// How the engine does its work, seen through its counts rather than its
// speed: every evaluation is counted once, ordinary problems run in the fast
// loops, a sum granted no helper runs on one thread, each helper does its
// share, and waiting helpers are woken seldom.

#include <cstdint>
#include <vector>

#include "EngineTestSupport.h"
#include "EngineValues.h"
#include "Reference.h"
#include "engine/CoreBudget.h"
#include "numeric/PowerOfTen.h"

namespace simps {
namespace {

using test::Inputs;
using test::Int;
using test::Quotient;

std::int64_t Unchecked(const WorkCounts& w) { return w.fast + w.plain; }
std::int64_t Evaluations(const WorkCounts& w) { return w.fast + w.plain + w.checked; }
std::int64_t HelperPoints(const WorkCounts& w) {
    std::int64_t total = 0;
    for (std::int64_t points : w.helpers) total += points;
    return total;
}
std::int64_t InteriorPoints(const WorkCounts& w) { return w.oneThread + w.caller + HelperPoints(w); }

const Inputs kReciprocal{1, 2, 0, 0, 0, 1, 0, 0, 1, 0};  // 1/x over [1, 2]

TEST(WorkCounts, EveryEvaluationIsCountedOnce) {
    // 1/x over [1, 2] to eps "1e-14" computes the counts 4, 8, ..., 4096:
    // n + 1 evaluations each, 8199 in all; the ends and the last point of
    // each (33) one at a time, the n - 2 points of the pairs (8166) in stretches.
    for (const bool oneThread : {true, false}) {
        CalculationState s = kReciprocal.Make();
        if (oneThread) CalculationStateTesting::OneThread(s);
        s.Integrate(test::EpsLowest());
        ASSERT_EQ(s.LastCount(), 4096);
        const WorkCounts& w = s.Work();
        EXPECT_EQ(Evaluations(w), 8199);
        EXPECT_EQ(w.checked, 33);
        EXPECT_EQ(InteriorPoints(w), 8166);
        EXPECT_EQ(w.oneThread, 8166);  // every pass below the parallel threshold
        EXPECT_EQ(w.replayed, 0);
        EXPECT_EQ(w.wakeUps, 0);
        // The next calculation counts afresh.
        s.Integrate(test::EpsHundredth());
        EXPECT_EQ(Evaluations(s.Work()), 5 + 9);
        EXPECT_EQ(s.Work().oneThread, 2 + 6);
    }
    CalculationState single = kReciprocal.Make();
    single.Integrand(Int(3));
    EXPECT_EQ(single.Work().checked, 1);
}

// Problems a user types: small integers, decimals, limits that are not
// binary fractions, poles near the interval. Every operand is a double or
// a sum of two doubles, which the x87 backend's fast loops take.
struct Ordinary {
    const char* name;
    Inputs in;
};

std::vector<Ordinary> OrdinaryProblems() {
    auto tenths = [](std::int64_t n) { return Quotient(n, 10); };
    return {
        {"1/x over [1, 2]", kReciprocal},
        {"(2x^3 - 3x^2 + 5x + 7)/(x^3 + 4x^2 + x + 9)", {0, 1, 2, -3, 5, 7, 1, 4, 1, 9}},
        {"decimal coefficients",
         {0, 1, tenths(3), tenths(-17), tenths(21), tenths(9), tenths(2), tenths(11), tenths(-4), tenths(37)}},
        {"F of integers over G of decimals", {-1, 1, 1, 0, -2, 5, 0, tenths(13), tenths(-7), tenths(41)}},
        {"1/(x + 0.001) over [0, 1]", {0, 1, 0, 0, 0, 1, 0, 0, 1, Quotient(1, 1000)}},
        {"1/x over [0.1, 0.7]", {tenths(1), tenths(7), 0, 0, 0, 1, 0, 0, 1, 0}},
        {"x^2/(x^2 + 1) over [2, -3]", {2, -3, 0, 1, 0, 0, 0, 1, 0, 1}},
        {"large and small coefficients", {0, 1, ScaleByPowerOfTen(Int(1), 300), 0, 0, 1,
                                          0, ScaleByPowerOfTen(Int(1), -200), 1, 2}},
    };
}

TEST(WorkCounts, TheFastLoopsCarryOrdinaryProblems) {
    // At a count below the parallel threshold and at one just above it (a
    // parallel sum where cores are free), at least 99% of all evaluations.
    const auto threshold = CalculationStateTesting::Plan(CalculationState()).minPairs;
    const auto above = static_cast<std::int32_t>(2 * threshold + 4);
    for (const Ordinary& problem : OrdinaryProblems()) {
        for (const std::int32_t n : {1 << 12, above}) {
            CalculationState s = problem.in.Make();
            s.SimpsonSum(n);
            const WorkCounts& w = s.Work();
            EXPECT_EQ(Evaluations(w), n + 1) << problem.name << ", n = " << n;
            EXPECT_GE(w.fast, (Evaluations(w) * 99 + 99) / 100) << problem.name << ", n = " << n << ": fast "
                                                                  << w.fast << ", plain " << w.plain;
        }
    }
}

TEST(WorkCounts, OperandsBeyondTheDoubleRangeStillRunInStretches) {
    // 1e400 and 1e-400 are no sums of two doubles: the x87 backend's plain
    // loop takes them; the software arithmetic has one loop for every operand.
    const Extended big = ScaleByPowerOfTen(Int(1), 400), tiny = ScaleByPowerOfTen(Int(1), -400);
    const Inputs wide[] = {{0, 1, 0, 0, 0, big, 0, 0, big, big},
                           {0, 1, 0, 1, 0, 0, 0, 0, 1, tiny},
                           // A step below the double range (G's 0.3 keeps the step in use).
                           {0, ScaleByPowerOfTen(Int(1), -4000), 0, 0, 0, 1, 0, 0, 0, Quotient(3, 10)}};
    for (const Inputs& in : wide) {
        CalculationState s = in.Make();
        const std::int32_t n = 1 << 12;
        ASSERT_TRUE(test::SameBits(test::ReferenceSimpsonSum(in, n), s.SimpsonSum(n)));
        const WorkCounts& w = s.Work();
        EXPECT_EQ(Unchecked(w), n - 2);
        EXPECT_EQ(w.checked, 3);
#if SIMPS_EXTENDED_X87
        EXPECT_EQ(w.plain, n - 2);
#else
        EXPECT_EQ(w.fast, n - 2);
#endif
    }
}

TEST(WorkCounts, ASumGrantedNoHelperRunsOnOneThread) {
    const Inputs pole{-1, 2, 0, 0, 0, 1, 0, 0, 1, 0};  // 1/x over [-1, 2]
    const std::int32_t n = 1 << 18;
    const Extended expected = test::ReferenceSimpsonSum(pole, n);
    {
        // This thread holds every free core: the default plan is granted none.
        CoreLease everything(FreeCores());
        CalculationState s = pole.Make();
        ASSERT_GE(n / 2 - 1, CalculationStateTesting::Plan(s).minPairs);
        EXPECT_TRUE(test::SameBits(expected, s.SimpsonSum(n)));
        EXPECT_EQ(s.Work().oneThread, n - 2);
        EXPECT_EQ(s.Work().caller, 0);
        EXPECT_EQ(HelperPoints(s.Work()), 0);
    }
    // A plan of no helpers.
    CalculationState none = pole.Make();
    CalculationStateTesting::SetPlan(none, {1, 64, 0, true});
    EXPECT_TRUE(test::SameBits(expected, none.SimpsonSum(n)));
    EXPECT_EQ(none.Work().oneThread, n - 2);
    EXPECT_EQ(none.Work().caller, 0);
    // With a core to spare the default plan takes a helper.
    if (FreeCores() >= 2) {
        CalculationState spare = pole.Make();
        EXPECT_TRUE(test::SameBits(expected, spare.SimpsonSum(n)));
        EXPECT_EQ(spare.Work().oneThread, 0);
        EXPECT_EQ(spare.Work().caller + HelperPoints(spare.Work()), n - 2);
    }
}

// Counts, point by point, the points of the interior pairs each of `threads`
// threads evaluates when every block goes through the helpers: point j of a
// block (0 based) to thread j % threads, the last thread being the caller.
std::vector<std::int64_t> SharesOfEveryBlock(std::int32_t n, std::int64_t blockPairs, int threads) {
    std::vector<std::int64_t> shares(static_cast<std::size_t>(threads));
    const std::int64_t points = ((std::int64_t{n} - 1) / 2) * 2;
    for (std::int64_t first = 0; first < points; first += 2 * blockPairs)
        for (std::int64_t j = 0; j < 2 * blockPairs && first + j < points; ++j)
            ++shares[static_cast<std::size_t>(j % threads)];
    return shares;
}

TEST(WorkCounts, EachHelperDoesItsShare) {
    // The caller waits for every block, so each thread evaluates its own points.
    struct Case {
        int helpers;
        std::int64_t blockPairs;
        std::int32_t n;
    };
    for (const Case c : {Case{1, 64, 1 << 14}, Case{2, 16, 4098}, Case{3, 8, 1000}, Case{3, 4096, 1 << 17}}) {
        CalculationState s = kReciprocal.Make();
        CalculationStateTesting::Parallel(s, c.helpers, c.blockPairs);
        EXPECT_TRUE(test::SameBits(test::ReferenceSimpsonSum(kReciprocal, c.n), s.SimpsonSum(c.n)));
        const std::vector<std::int64_t> shares = SharesOfEveryBlock(c.n, c.blockPairs, c.helpers + 1);
        const WorkCounts& w = s.Work();
        SCOPED_TRACE(::testing::Message() << c.helpers << " helpers, blocks of " << c.blockPairs << ", n = " << c.n);
        for (int i = 0; i < kMaxHelpers; ++i)
            EXPECT_EQ(w.helpers[i], i < c.helpers ? shares[static_cast<std::size_t>(i)] : 0) << "helper " << i;
        EXPECT_EQ(w.caller, shares.back());
        EXPECT_EQ(w.oneThread, 0);
        EXPECT_EQ(Evaluations(w), c.n + 1);
    }
}

TEST(WorkCounts, WaitingHelpersAreWokenSeldom) {
    // A helper that finds the ring full sleeps until half of it (4 blocks) is
    // free again, so each helper is woken at most once per 4 blocks, whatever
    // the timing.
    const std::int32_t n = 1 << 16;
    const std::int64_t blockPairs = 16, blocks = (n / 2 - 1 + blockPairs - 1) / blockPairs;
    for (const int helpers : {1, 3}) {
        for (const bool wait : {true, false}) {
            CalculationState s = kReciprocal.Make();
            CalculationStateTesting::SetPlan(s, {1, blockPairs, helpers, wait});
            s.SimpsonSum(n);
            EXPECT_LE(s.Work().wakeUps, helpers * (blocks / 4 + 1)) << helpers << " helpers, " << blocks << " blocks";
        }
    }
}

TEST(WorkCounts, AFaultedStretchIsReplayed) {
    // 1/(x - 3/4) over [0, 1], n = 2^18: the pole is point 196608, the point
    // j = 196607 (0 based) of the interior pairs.
    const Inputs pole{0, 1, 0, 0, 0, 1, 0, 0, 1, -Quotient(3, 4)};
    const std::int32_t n = 1 << 18;
    const std::int64_t j = 196607;
    CalculationState one = pole.Make();
    CalculationStateTesting::OneThread(one);
    EXPECT_THROW(one.SimpsonSum(n), EZeroDivide);
    // The last stretch, which holds the pole, is replayed once.
    const WorkCounts& w = one.Work();
    EXPECT_GT(w.oneThread, j);
    EXPECT_GE(w.replayed, w.oneThread - j);
    EXPECT_LE(w.replayed, w.oneThread);
    EXPECT_EQ(w.checked, 2);
    // In a parallel sum, the block of 64 pairs that holds it, and no other.
    CalculationState parallel = pole.Make();
    CalculationStateTesting::Parallel(parallel, 1, 64);
    EXPECT_THROW(parallel.SimpsonSum(n), EZeroDivide);
    EXPECT_EQ(parallel.Work().replayed, 128);
    EXPECT_EQ(parallel.Work().caller + HelperPoints(parallel.Work()), (j / 128 + 1) * 128);
    test::ExpectCleanUnit();
}

}  // namespace
}  // namespace simps
