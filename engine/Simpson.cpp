#include "engine/Simpson.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/AtomicWait.h"
#include "engine/CoreBudget.h"
#include "engine/Cpus.h"
#include "engine/Stretch.h"
#include "numeric/Errors.h"
#include "numeric/Fpu.h"

namespace simps {

using engine::CheckedAdd;
using engine::CheckedDiv;
using engine::CheckedIntegrand;
using engine::CheckedMul;
using engine::CheckedSub;
using engine::Coefficients;
using engine::Share;
using engine::Stretches;

namespace {

// The extended value nearest to 1/3.
const Extended kThird = Extended::FromBits(false, 0x3FFD, 0xAAAAAAAAAAAAAAAB);
// 10^19, exact: adding and subtracting it rounds a quotient to an integer.
const Extended kRoundingShift = Extended::FromBits(false, 0x403E, 0x8AC7230489E80000);
// The first subinterval count of the refinement.
constexpr std::int32_t kFirstCount = 4;

// Interior points are taken in pairs (weights 4, 2); a stretch of this many
// pairs runs between two flag tests and two calls of the progress hook.
// 2^16 pairs take well under a millisecond.
constexpr std::int64_t kStretchPairs = std::int64_t{1} << 16;

// The parallel sum: blocks of this many pairs go between the threads (a block
// of 2^12 pairs is 8192 values, 128 KiB, some tens of microseconds of work),
// with this many blocks in flight (1 MiB). A helper whose ring is full sleeps
// until half of it is free again, so it is woken once per kRingBlocks / 2
// blocks, not once per block.
constexpr std::int64_t kBlockPairs = std::int64_t{1} << 12;
constexpr int kRingBlocks = 8;
// Below this many pairs (one stretch) starting and joining the helpers costs
// about as much as they save: bench_Simpson --threads-table put the crossing
// between 2^16 and 2^17 points on this 2-core machine.
constexpr std::int64_t kParallelMinPairs = kStretchPairs;

#if SIMPS_CHECK_KERNELS
constexpr bool kCheckKernels = true;
#else
constexpr bool kCheckKernels = false;
#endif

// With SIMPS_CHECK_KERNELS: the checked loop from the same start must end on the
// same bits as the fast stretch did; the program stops on the first difference.
void CheckAgainstCheckedLoop(const Coefficients& k, Extended h, Extended x, Extended sum, std::int64_t pairs,
                             Extended fastX, Extended fastSum) {
    fpu::ClearFlags();
    engine::CheckedPairs(k, h, x, sum, pairs);
    if (x.identical(fastX) && sum.identical(fastSum)) return;
    std::fprintf(stderr, "simps: a fast stretch of %lld pairs and the checked loop differ\n",
                 static_cast<long long>(pairs));
    std::abort();
}

// How many of `points` points (0 based) fall to `share`.
std::int64_t PointsOf(std::int64_t points, Share share) {
    return points > share.index ? (points - 1 - share.index) / share.count + 1 : 0;
}

// Counts a calculation's work into its WorkCounts, each point once: by the
// code that evaluated it and by the thread that did. Only the calling thread
// counts.
class WorkTally {
public:
    explicit WorkTally(WorkCounts& counts) : counts_(counts) {}

    // Points evaluated one at a time with checked operations.
    void Checked(std::int64_t points) { counts_.checked += points; }
    // A stretch of interior points on the calling thread alone, by the fast
    // loops or by plain code.
    void OneThread(std::int64_t points, bool fast) {
        Unchecked(points, fast);
        counts_.oneThread += points;
    }
    // A block of interior points of a parallel sum of `threads` threads: shared
    // as Share deals them out when the helpers had `delivered` it, else the
    // calling thread's alone.
    void Block(std::int64_t points, bool fast, int threads, bool delivered) {
        Unchecked(points, fast);
        if (!delivered) {
            counts_.caller += points;
            return;
        }
        counts_.caller += PointsOf(points, Share{threads - 1, threads});
        for (int w = 0; w < threads - 1; ++w) counts_.helpers[w] += PointsOf(points, Share{w, threads});
    }
    // Points repeated by the checked replay of a stretch or block that faulted.
    void Replayed(std::int64_t points) { counts_.replayed += points; }
    // The calling thread woke helpers waiting for room in the ring.
    void WokeHelpers() { ++counts_.wakeUps; }

private:
    void Unchecked(std::int64_t points, bool fast) { (fast ? counts_.fast : counts_.plain) += points; }

    WorkCounts& counts_;
};

// One Simpson value's interior pairs, on the calling thread, and where their
// work is counted.
struct PairRun {
    const Coefficients& k;
    const Stretches& stretches;
    Extended h;
    Extended& x;
    Extended& sum;
    std::int64_t pairs;
    WorkTally& work;
    bool fast;  // the stretches run the backend's fast loops
};

void SumOnOneThread(const PairRun& run, const std::function<void()>& report);

}  // namespace

// ---------------------------------------------------------------------------
// The parallel sum.
//
// With T threads (the caller and T - 1 helpers), helper w evaluates the points
// j of block b of the interior pairs with j % T == w into the block's slot of
// a ring. The caller steps through each block in the defined order: when
// every helper has delivered the block, it evaluates its own points
// (j % T == T - 1) and takes the others from the ring; otherwise it works the
// block alone, as on one thread, and does not wait. Either way it adds every
// weighted value to the sum in order. Every thread steps the abscissa over the
// points itself, by the same additions, so all see the same abscissae; a
// helper that finds the caller ahead of it takes up the caller's abscissa at
// the caller's next block. The helpers run up to kRingBlocks blocks ahead; the
// caller gives a slot back once it has added its block up. So on a busy
// machine the sum is never slower than on one thread by more than the
// bookkeeping, and on a quiet one the helpers stay ahead.
//
// Faults: every thread tests its flags once per block. A block in which any
// thread faulted is replayed by the caller in the defined order with checked
// operations (RaiseFirstFault, as for one thread), so the error is the first
// fault in that order, and no later block is looked at. The caller calls the hook between stretches of
// kStretchPairs pairs, as the one-thread sum does; when the caller leaves
// (a fault, cancelling, any error) the helpers stop at their next block and
// are joined before SimpsonSum returns.

namespace {

class ParallelSum {
public:
    ParallelSum(const PairRun& run, const ParallelPlan& plan, int helpers, std::uint16_t controlWord)
        : run_(run),
          blockPairs_(plan.blockPairs),
          blocks_((run.pairs + plan.blockPairs - 1) / plan.blockPairs),
          threads_(helpers + 1),
          waitForHelpers_(plan.waitForHelpers),
          values_(static_cast<std::size_t>(kRingBlocks * 2 * plan.blockPairs)),
          helpers_(std::make_unique<Helper[]>(static_cast<std::size_t>(helpers))),
          start_(run.x),
          next_{0, run.x} {
        // If a thread cannot be started, the ones already running are stopped
        // and joined and the error goes to the caller.
        try {
            workers_.reserve(static_cast<std::size_t>(helpers));
            for (int w = 0; w < helpers; ++w) workers_.emplace_back([this, w, controlWord] { Work(w, controlWord); });
        } catch (...) {
            StopAndJoin();
            throw;
        }
    }

    ~ParallelSum() { StopAndJoin(); }

    ParallelSum(const ParallelSum&) = delete;
    ParallelSum& operator=(const ParallelSum&) = delete;

    // The caller's part: adds every block up in order, calling `report` between stretches.
    void Run(const std::function<void()>& report) {
        const Share own{threads_ - 1, threads_};
        const std::int64_t blocksPerStretch = kStretchPairs / blockPairs_;
        for (std::int64_t b = 0; b < blocks_; ++b) {
            bool delivered = true;
            std::uint16_t helperFaults = 0;
            for (int w = 0; w < threads_ - 1 && delivered; ++w) {
                Helper& helper = helpers_[static_cast<std::size_t>(w)];
                int done = helper.done.load(std::memory_order_acquire);
                while (waitForHelpers_ && done <= b) {
                    engine::AtomicWait(helper.done, done);
                    done = helper.done.load(std::memory_order_acquire);
                }
                delivered = done > b && helper.block[b % kRingBlocks] == b;
                if (delivered) helperFaults |= helper.faults[b % kRingBlocks];
            }

            const std::int64_t pairs = BlockPairs(b);
            const Extended startX = run_.x, startSum = run_.sum;
            fpu::ClearFlags();
            if (delivered)
                run_.stretches.Sum(run_.x, run_.sum, 2 * pairs, own, Slot(b));
            else
                run_.stretches.Pairs(run_.x, run_.sum, pairs);
            run_.work.Block(2 * pairs, run_.fast, threads_, delivered);
            const auto faults = static_cast<std::uint16_t>(FaultFlagsAfter(run_.sum) | helperFaults);
            if (faults != 0) [[unlikely]] {
                RaiseFirstFault(faults, [&] {
                    run_.work.Replayed(2 * pairs);
                    Extended x = startX, sum = startSum;
                    engine::CheckedPairs(run_.k, run_.h, x, sum, pairs);
                });
            }
            if (kCheckKernels) CheckAgainstCheckedLoop(run_.k, run_.h, startX, startSum, pairs, run_.x, run_.sum);

            {
                std::lock_guard<std::mutex> lock(nextMutex_);
                next_ = {b + 1, run_.x};
            }
            // Stores and loads of consumed_ and wanted in sequential order: a
            // helper that goes to sleep either sees this block or is woken.
            consumed_.store(static_cast<int>(b + 1));
            for (int w = 0; w < threads_ - 1; ++w) {
                if (helpers_[static_cast<std::size_t>(w)].wanted.load() == b + 1) {
                    engine::AtomicNotifyAll(consumed_);
                    run_.work.WokeHelpers();
                    break;
                }
            }
            if ((b + 1) % blocksPerStretch == 0 && b + 1 < blocks_) report();
        }
    }

private:
    struct alignas(64) Helper {
        std::atomic<int> done{0};  // 1 + the last block whose values it delivered
        std::atomic<int> wanted{0};  // while it sleeps: the count of consumed blocks it waits for
        std::int64_t block[kRingBlocks];  // the block each slot's values belong to
        std::uint16_t faults[kRingBlocks] = {};  // fault flags of each slot's block
        Helper() { std::fill(std::begin(block), std::end(block), -1); }
    };

    // Where the caller's next block starts.
    struct Start {
        std::int64_t block;
        Extended x;
    };

    // Makes every helper leave at its next block, or now if it waits for a slot,
    // and waits until all have left: nothing they use may go before.
    void StopAndJoin() {
        stop_.store(true, std::memory_order_release);
        consumed_.fetch_add(kRingBlocks, std::memory_order_release);
        engine::AtomicNotifyAll(consumed_);
        for (std::thread& worker : workers_) worker.join();
    }

    std::int64_t BlockPairs(std::int64_t b) const { return std::min(blockPairs_, run_.pairs - b * blockPairs_); }
    Extended* Slot(std::int64_t b) { return values_.data() + (b % kRingBlocks) * 2 * blockPairs_; }

    // A helper's part; it never raises (its faults go to the caller as flags).
    void Work(int w, std::uint16_t controlWord) {
        ControlWordScope scope(controlWord);
        Helper& helper = helpers_[static_cast<std::size_t>(w)];
        const Share share{w, threads_};
        Extended x = start_;  // run_.x is the caller's, moving
        for (std::int64_t b = 0; b < blocks_; ++b) {
            int consumed = consumed_.load(std::memory_order_acquire);
            if (b - consumed >= kRingBlocks) {
                const int wanted = static_cast<int>(b - kRingBlocks / 2 + 1);
                helper.wanted.store(wanted);
                for (consumed = consumed_.load(); consumed < wanted; consumed = consumed_.load())
                    engine::AtomicWait(consumed_, consumed);
                helper.wanted.store(0, std::memory_order_relaxed);
            }
            if (stop_.load(std::memory_order_acquire)) return;
            if (consumed > b) {  // the caller is ahead: start where it is
                std::lock_guard<std::mutex> lock(nextMutex_);
                b = next_.block;
                x = next_.x;
                if (b >= blocks_) return;
            }
            fpu::ClearFlags();
            run_.stretches.Evaluate(x, 2 * BlockPairs(b), share, Slot(b));
            helper.faults[b % kRingBlocks] = FaultFlagsAfter(x);
            helper.block[b % kRingBlocks] = b;
            helper.done.store(static_cast<int>(b + 1), std::memory_order_release);
            engine::AtomicNotifyOne(helper.done);
        }
    }

    const PairRun& run_;
    const std::int64_t blockPairs_;
    const std::int64_t blocks_;
    const int threads_;
    const bool waitForHelpers_;
    std::vector<Extended> values_;
    std::unique_ptr<Helper[]> helpers_;
    // Block counters are int, the type the system's wait primitive takes
    // directly (a pass has at most 2^29 blocks).
    std::atomic<int> consumed_{0};  // blocks the caller has added up
    std::atomic<bool> stop_{false};
    const Extended start_;  // the abscissa before the first block
    std::mutex nextMutex_;
    Start next_;
    std::vector<std::thread> workers_;  // joined by StopAndJoin
};

void SumOnOneThread(const PairRun& run, const std::function<void()>& report) {
    for (std::int64_t left = run.pairs; left > 0;) {
        const std::int64_t count = std::min(left, kStretchPairs);
        const Extended startX = run.x, startSum = run.sum;
        run.work.OneThread(2 * count, run.fast);
        RunChecked(
            [&] {
                run.stretches.Pairs(run.x, run.sum, count);
                return run.sum;
            },
            [&] {
                run.work.Replayed(2 * count);
                Extended x = startX, sum = startSum;
                engine::CheckedPairs(run.k, run.h, x, sum, count);
            });
        if (kCheckKernels) CheckAgainstCheckedLoop(run.k, run.h, startX, startSum, count, run.x, run.sum);
        left -= count;
        if (left > 0) report();
    }
}

}  // namespace

// ---------------------------------------------------------------------------

CalculationState::CalculationState() : plan_{kParallelMinPairs, kBlockPairs, -1, false} {}

Extended CalculationState::Integrand(Extended x) {
    WorkTally(work_).Checked(1);
    fpu::ClearFlags();
    return CheckedIntegrand({c, d, e, f, p, q, r, t}, x);
}

void CalculationState::Report(std::int32_t n) const {
    if (hook_.callback != nullptr && !hook_.callback(hook_.context, n))
        throw ECalculationCancelled(std::string(LoadMessage(msg::kCancelled)));
}

Extended CalculationState::SimpsonSum(std::int32_t n) {
    const Coefficients k{c, d, e, f, p, q, r, t};
    WorkTally work(work_);

    fpu::ClearFlags();
    work.Checked(2);
    const Extended atA = CheckedIntegrand(k, a);
    const Extended atB = CheckedIntegrand(k, b);
    Extended sum = CheckedAdd(atA, atB);
    const Extended h = CheckedDiv(CheckedSub(b, a), Extended::FromInteger(n));
    Extended x = a;

    // Interior points i = 1 .. n-1 in pairs (i odd, i + 1), weights 4 and 2.
    const std::int64_t interior = std::int64_t{n} - 1;
    const std::int64_t pairs = interior > 0 ? interior / 2 : 0;
    if (pairs > 0) {
        const Stretches stretches(k, h);
        const PairRun run{k, stretches, h, x, sum, pairs, work, stretches.Fast()};
        const std::function<void()> report = [this, n] { Report(n); };
        bool done = false;
        if (pairs >= plan_.minPairs) {
            // The calling thread counts as one core: it takes a lease of its own
            // unless it holds one already (a batch job), then borrows helpers.
            const int cores = UsableCpus();
            CoreLease self(CoreLease::HeldByThisThread() > 0 ? 0 : 1);
            const int wanted = plan_.helpers >= 0 ? plan_.helpers : std::min(cores - 1, kMaxHelpers);
            CoreLease helpers(plan_.helpers >= 0 ? 0 : wanted);
            const int count = std::min(plan_.helpers >= 0 ? plan_.helpers : helpers.count(), kMaxHelpers);
            if (count > 0) {
                std::unique_ptr<ParallelSum> parallel;
                try {
                    parallel = std::make_unique<ParallelSum>(run, plan_, count, fpu::ControlWord());
                } catch (const std::system_error&) {
                    // No threads to be had: the sum runs on this thread alone.
                }
                if (parallel) {
                    parallel->Run(report);
                    done = true;
                }
            }
        }
        if (!done) SumOnOneThread(run, report);
    }

    fpu::ClearFlags();
    if (interior > 0 && interior % 2 == 1) {  // the last point, i = n - 1, odd
        work.Checked(1);
        x = CheckedAdd(x, h);
        sum = CheckedAdd(CheckedMul(CheckedIntegrand(k, x), engine::WeightOdd()), sum);
    }
    return CheckedMul(CheckedMul(h, sum), kThird);
}

Extended CalculationState::Integrate(Extended eps, ProgressHook hook) {
    ControlWordScope controlWord(StandardControlWord);
    struct HookScope {
        CalculationState& state;
        ~HookScope() { state.hook_ = {}; }
    } scope{*this};
    hook_ = hook;
    work_ = {};

    std::int32_t n = kFirstCount;
    if (hook.observer != nullptr) hook.observer->Started(*this, eps);
    Report(n);
    Extended s = SimpsonSum(n);
    if (hook.observer != nullptr) hook.observer->Computed(n, s);
    lastCount_ = n;
    for (;;) {
        const Extended previous = s;
        n = n + n;
        Report(n);
        s = SimpsonSum(n);
        if (hook.observer != nullptr) hook.observer->Computed(n, s);
        fpu::ClearFlags();
        const Extended difference = Abs(CheckedSub(s, previous));
        lastCount_ = n;
        lastDifference_ = difference;
        lastValue_ = s;
        if (eps > difference) break;
        if (n >= maxSubintervals_) {
            throw EConvergenceError(
                FormatMessage(LoadMessage(msg::kNotConverged), {static_cast<long long>(n)}).value_or(""));
        }
    }

    fpu::ClearFlags();
    Extended quotient = CheckedDiv(s, eps);
    quotient = CheckedAdd(quotient, kRoundingShift);
    quotient = CheckedSub(quotient, kRoundingShift);
    return CheckedMul(quotient, eps);
}

}  // namespace simps
