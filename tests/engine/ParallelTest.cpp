// The Simpson sum on several threads: the bits of the one-thread sum, the
// first fault in the defined order whichever thread meets it, the hook on the
// calling thread as often as on one thread, cancelling, and the cores leased.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "EngineValues.h"
#include "RandomInputs.h"
#include "Reference.h"
#include "engine/CoreBudget.h"
#include "numeric/PowerOfTen.h"

namespace simps {
namespace {

using test::Fault;
using test::Inputs;
using test::Int;
using test::Quotient;
using test::SameBits;

// Thread plans: helpers and pairs per block (every block size divides 2^16);
// the caller waits for the helpers' values unless `alone` lets it work a late
// block by itself (then which blocks go through the helpers depends on timing).
struct Plan {
    int helpers;
    std::int64_t blockPairs;
    bool alone = false;
};
constexpr Plan kPlans[] = {{1, 1},    {1, 2},    {1, 16},         {2, 1},         {2, 4},
                           {3, 2},    {1, 4096}, {2, 64},         {1, 16, true},  {1, 4096, true},
                           {3, 8, true}};

CalculationState OneThread(const Inputs& in) {
    CalculationState s = in.Make();
    CalculationStateTesting::OneThread(s);
    return s;
}

CalculationState Parallel(const Inputs& in, Plan plan) {
    CalculationState s = in.Make();
    CalculationStateTesting::Parallel(s, plan.helpers, plan.blockPairs);
    if (plan.alone) CalculationStateTesting::SetPlan(s, {1, plan.blockPairs, plan.helpers, false});
    return s;
}

TEST(ParallelSum, SameBitsAsOneThreadAcrossBlocks) {
    // Counts around block boundaries of every plan, both parities of the last
    // point, and across stretches (2^16 pairs).
    const std::int32_t counts[] = {4, 5, 6, 7, 8, 10, 12, 13, 34, 35, 66, 4098, 131074, 131077};
    test::RandomInputs rnd(424242);
    for (int round = 0; round < 6; ++round) {
        Inputs in;
        rnd.Fill(in, 0, round & 1);
        rnd.Fill(in, 4, round & 2);
        if (round == 5) {  // beyond the double range
            const Extended wide = rnd.WideValue();
            in.Coefficient(static_cast<int>(rnd.Pick(8))) = wide;
        }
        in.t = in.t + Int(500);  // no zero of G in [-1, 2]
        in.a = Int(-1);
        in.b = (round & 4) ? Int(2) : Int(1) + rnd.ExtendedValue() / Int(16);
        for (std::int32_t n : counts) {
            const Extended expected = OneThread(in).SimpsonSum(n);
            ASSERT_TRUE(SameBits(test::ReferenceSimpsonSum(in, n), expected)) << n;
            for (const Plan plan : kPlans) {
                if (n > 4098 && plan.blockPairs < 16) continue;  // long sums: the bigger blocks suffice
                EXPECT_TRUE(SameBits(expected, Parallel(in, plan).SimpsonSum(n)))
                    << "round " << round << ", n = " << n << ", helpers " << plan.helpers << ", block "
                    << plan.blockPairs << (plan.alone ? ", alone" : "");
            }
        }
    }
    test::ExpectCleanUnit();
}

// Sums whose threads hand tens of thousands of one-pair blocks to each other,
// the caller waiting for every block and the helpers for room every few
// blocks, so that they sleep and wake some hundred thousand times in all: a
// wake-up lost once leaves a thread asleep for ever and its sum never returns.
// The sums run on a thread of their own; if they have not all ended in a
// generous time, the program ends with the count, so that the fault fails the
// test instead of hanging it.
TEST(ParallelSum, ManySumsOfTinyBlocksNoneHangs) {
    constexpr int kSums = 8;
    constexpr std::int32_t kCount = 65538;  // 32768 pairs
    constexpr Plan kShortPlans[] = {{1, 1}, {2, 1}, {3, 1}, {2, 2}, {1, 1, true}, {3, 2}};
    test::RandomInputs rnd(20261216);
    Inputs in;
    rnd.Fill(in, 0, false);
    rnd.Fill(in, 4, false);
    in.t = in.t + Int(500);  // no zero of G in [-1, 2]
    in.a = Int(-1);
    in.b = Int(2);
    const Extended expected = OneThread(in).SimpsonSum(kCount);
    std::mutex mutex;
    std::condition_variable ended;
    int done = 0, differed = 0;
    std::thread sums([&] {
        for (int i = 0; i < kSums; ++i) {
            const bool same = SameBits(expected, Parallel(in, kShortPlans[i % std::size(kShortPlans)]).SimpsonSum(kCount));
            std::lock_guard lock(mutex);
            ++done;
            differed += same ? 0 : 1;
        }
        ended.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, std::chrono::minutes(2), [&] { return done == kSums; })) {
            std::fprintf(stderr, "ParallelSum.ManySumsOfTinyBlocksNoneHangs: a sum hung; %d of %d ended\n", done, kSums);
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
    sums.join();
    EXPECT_EQ(differed, 0) << "sums that differed from the one-thread sum";
}

// Faults placed in different blocks, in the additions of the sum (the calling
// thread's) and in the evaluations (the helpers' or the caller's). Over [0, 1]
// with n = 64 the abscissae k/64 are exact.
struct FaultCase {
    const char* name;
    Inputs in;
    Fault fault;
};

std::vector<FaultCase> FaultCases() {
    const Extended largest = test::LargestFinite();
    const Extended big = largest / Int(20);  // the sum passes the largest value after about 7 points
    const Extended x0 = Quotient(47, 64);    // point 47: a helper's in most plans
    const Extended x1 = Quotient(9, 64);     // point 9
    const Extended u = Quotient(10, 64), v = Quotient(13, 64);
    const Extended f5 = largest / Int(5);
    const Extended half = Quotient(1, 2);
    return {
        // F/G = big (x - x0)/(x - x0): the sum overflows in an addition near point 7;
        // 0/0 at point 47 comes later in the order, though a helper may meet it first.
        {"addition overflows, 0/0 later", {0, 1, 0, 0, big, -(big * x0), 0, 0, 1, -x0}, Fault::kOverflow},
        // F/G = (big/8)(x - x1 + 1/128)/(x - x1): 1/0 at point 9, where F is big/1024;
        // the sum would overflow near point 50.
        {"1/0, addition overflows later",
         {0, 1, 0, 0, big / Int(8), -((big / Int(8)) * (x1 - Quotient(1, 128))), 0, 0, 1, -x1},
         Fault::kZeroDivide},
        // G = (x - u)(x - v): F = x - u gives 0/0 at point 10 and 1/0 at point 13 ...
        {"0/0, then 1/0", {0, 1, 0, 0, 1, -u, 0, 1, -(u + v), u * v}, Fault::kInvalid},
        // ... F = x - v gives 1/0 at point 10 and 0/0 at point 13.
        {"1/0, then 0/0", {0, 1, 0, 0, 1, -v, 0, 1, -(u + v), u * v}, Fault::kZeroDivide},
        // Values -2 f5: 4 * (-2 f5) overflows at point 1 (a multiplication); 0/0 at x = 1/2.
        {"weighted value overflows, 0/0 later", {0, 1, 0, 0, Int(-2) * f5, f5, 0, 0, 1, -half}, Fault::kOverflow},
        // Values -big: the sum overflows near point 7 and stays -inf; no other fault.
        {"sum overflows only", {0, 1, 0, 0, 0, -big, 0, 0, 0, 1}, Fault::kOverflow},
        // The end values: 1/0 at a, before every interior point.
        {"at a", {0, 1, 0, 0, 0, 1, 0, 0, 1, 0}, Fault::kZeroDivide},
    };
}

TEST(ParallelSum, TheFirstFaultInTheDefinedOrderWins) {
    for (const FaultCase& fc : FaultCases()) {
        SCOPED_TRACE(fc.name);
        ASSERT_STREQ(test::Name(fc.fault), test::Name(test::ReferenceFault(fc.in, 64)));
        CalculationState one = OneThread(fc.in);
        EXPECT_STREQ(test::Name(fc.fault), test::Name(test::FaultOf([&] { one.SimpsonSum(64); })));
        test::ExpectCleanUnit();
        for (const Plan plan : kPlans) {
            CalculationState s = Parallel(fc.in, plan);
            EXPECT_STREQ(test::Name(fc.fault), test::Name(test::FaultOf([&] { s.SimpsonSum(64); })))
                << "helpers " << plan.helpers << ", block " << plan.blockPairs << (plan.alone ? ", alone" : "");
            test::ExpectCleanUnit();
        }
    }
}

TEST(ParallelSum, AFaultInALaterStretchAfterManyBlocks) {
    // 1/(x - 3/4) over [0, 1], n = 2^18: the pole is point 196608, in the third
    // stretch, thousands of blocks in; the same fault with 0/0 instead.
    const Extended threeQuarters = Quotient(3, 4);
    const Inputs poles[] = {{0, 1, 0, 0, 0, 1, 0, 0, 1, -threeQuarters},
                            {0, 1, 0, 0, 1, -threeQuarters, 0, 0, 1, -threeQuarters}};
    const Fault faults[] = {Fault::kZeroDivide, Fault::kInvalid};
    for (int i = 0; i < 2; ++i) {
        for (const Plan plan : {Plan{1, 16}, Plan{2, 64}, Plan{1, 4096}, Plan{1, 64, true}}) {
            CalculationState s = Parallel(poles[i], plan);
            EXPECT_STREQ(test::Name(faults[i]), test::Name(test::FaultOf([&] { s.SimpsonSum(1 << 18); })));
            test::ExpectCleanUnit();
        }
    }
}

// Records every call of the hook and the thread it came from; stops at call `stopAt`.
struct HookLog {
    std::vector<std::int32_t> counts;
    std::vector<std::thread::id> threads;
    int stopAt = 0;

    static bool Callback(void* context, std::int32_t n) {
        auto* self = static_cast<HookLog*>(context);
        self->counts.push_back(n);
        self->threads.push_back(std::this_thread::get_id());
        return self->stopAt == 0 || static_cast<int>(self->counts.size()) < self->stopAt;
    }
    ProgressHook Hook() { return {&HookLog::Callback, this}; }
};

const Inputs kPoleInside{-1, 2, 0, 0, 0, 1, 0, 0, 1, 0};

TEST(ParallelSum, HookOnTheCallingThreadAsOftenAsOnOne) {
    HookLog oneLog, parallelLog;
    CalculationState one = OneThread(kPoleInside);
    CalculationStateTesting::SetBound(one, 1 << 19);
    EXPECT_THROW(one.Integrate(test::EpsHundredth(), oneLog.Hook()), EConvergenceError);
    CalculationState parallel = Parallel(kPoleInside, {1, 64});
    CalculationStateTesting::SetBound(parallel, 1 << 19);
    EXPECT_THROW(parallel.Integrate(test::EpsHundredth(), parallelLog.Hook()), EConvergenceError);
    EXPECT_EQ(oneLog.counts, parallelLog.counts);
    EXPECT_TRUE(SameBits(one.LastDifference(), parallel.LastDifference()));
    for (std::thread::id id : parallelLog.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(ParallelSum, CancellingStopsEveryThread) {
    // Blocks of 64 pairs: 4096 blocks in the pass for 2^19. The hook sees
    // 4, 8, ..., 2^18 before each pass, 2^18 once inside its pass, 2^19 before
    // its pass; call 21 is the second inside it.
    for (int helpers : {1, 3}) {
        HookLog log;
        log.stopAt = 21;
        CalculationState s = Parallel(kPoleInside, {helpers, 64});
        CalculationStateTesting::SetBound(s, 1 << 20);
        test::ExpectError<ECalculationCancelled>([&] { s.Integrate(test::EpsHundredth(), log.Hook()); },
                                                 "Calculation cancelled");
        ASSERT_EQ(log.counts.size(), 21u);
        EXPECT_EQ(log.counts.back(), 1 << 19);
        test::ExpectCleanUnit();
        // The helpers are gone and the state is as fresh.
        CalculationState fresh = OneThread(kPoleInside);
        CalculationStateTesting::SetBound(fresh, 1 << 12);
        CalculationStateTesting::SetBound(s, 1 << 12);
        EXPECT_THROW(fresh.Integrate(test::EpsHundredth()), EConvergenceError);
        EXPECT_THROW(s.Integrate(test::EpsHundredth()), EConvergenceError);
        EXPECT_TRUE(SameBits(fresh.LastDifference(), s.LastDifference()));
    }
}

TEST(ParallelSum, TheDefaultPlanUsesTheLeasedCores) {
    // Whatever the engine is granted, the bits are those of one thread.
    CalculationState one = OneThread(kPoleInside), leased = kPoleInside.Make();
    const ParallelPlan plan = CalculationStateTesting::Plan(leased);
    EXPECT_LT(plan.helpers, 0);
    EXPECT_EQ((std::int64_t{1} << 16) % plan.blockPairs, 0);
    const std::int32_t n = static_cast<std::int32_t>(4 * plan.minPairs);
    EXPECT_TRUE(SameBits(one.SimpsonSum(n), leased.SimpsonSum(n)));
}

TEST(CoreLease, ALeaseGivenBackLeavesTheThreadHoldingNothing) {
    const int free = FreeCores();
    ASSERT_GE(free, 1);
    ASSERT_EQ(CoreLease::HeldByThisThread(), 0);
    {
        CoreLease one(1);
        EXPECT_EQ(one.count(), 1);
        EXPECT_EQ(CoreLease::HeldByThisThread(), 1);
        CoreLease rest(free);  // one more than is left
        EXPECT_EQ(rest.count(), free - 1);
        EXPECT_EQ(CoreLease::HeldByThisThread(), free);
        EXPECT_EQ(FreeCores(), 0);
        CoreLease none(1);
        EXPECT_EQ(none.count(), 0);
    }
    EXPECT_EQ(CoreLease::HeldByThisThread(), 0);
    EXPECT_EQ(FreeCores(), free);
}

TEST(CoreLease, ASumGivesItsCoresBackAlsoWhenItRaises) {
    // Long enough to lease cores: 1/x over [-1, 2], and 1/(x - 3/4) over
    // [0, 1], whose pole is in the second stretch.
    const Inputs poleOutside = kPoleInside;
    const Inputs poleAt{0, 1, 0, 0, 0, 1, 0, 0, 1, -Quotient(3, 4)};
    const int free = FreeCores();
    CalculationState good = poleOutside.Make(), bad = poleAt.Make();
    good.SimpsonSum(1 << 18);
    EXPECT_EQ(CoreLease::HeldByThisThread(), 0);
    EXPECT_EQ(FreeCores(), free);
    EXPECT_THROW(bad.SimpsonSum(1 << 18), EZeroDivide);
    EXPECT_EQ(CoreLease::HeldByThisThread(), 0);
    EXPECT_EQ(FreeCores(), free);
    // So the next sum is granted the helpers the first one was.
    CalculationState again = poleOutside.Make();
    again.SimpsonSum(1 << 18);
    EXPECT_EQ(again.Work().oneThread, good.Work().oneThread);
}

}  // namespace
}  // namespace simps
