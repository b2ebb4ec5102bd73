#pragma once
// The integration engine: the integrand F(x)/G(x), composite Simpson values,
// the refinement by doubling and the rounding to a multiple of eps.
// Every operation runs in extended precision in the one order that fixes the
// result's bits; a fault stops the calculation at the first faulting operation
// with the error of the fault table (EZeroDivide, EInvalidOp, EOverflow).

#include <cstdint>

#include "numeric/Extended.h"

namespace simps {

class CalculationState;

// Told what the refinement does as it does it (the table of refinements, the
// picture of a running calculation). Called on the calculating thread, under
// the engine's control word; an error it throws ends the calculation.
class RefinementObserver {
public:
    virtual ~RefinementObserver() = default;
    // Integrate has begun: `state` holds the inputs, `eps` is the precision used.
    virtual void Started(const CalculationState& state, Extended eps) = 0;
    // The Simpson value for n subintervals, as soon as it is computed.
    virtual void Computed(std::int32_t n, Extended value) = 0;
};

// Called between stretches of work, a few milliseconds apart at most, never per
// sample point. `n` is the subinterval count being computed. Returning false
// abandons the calculation with ECalculationCancelled.
struct ProgressHook {
    bool (*callback)(void* context, std::int32_t n) = nullptr;
    void* context = nullptr;
    // Optional: told the inputs and every Simpson value.
    RefinementObserver* observer = nullptr;
};

// The largest subinterval count the refinement computes (2^30).
constexpr std::int32_t kMaxSubintervals = std::int32_t{1} << 30;

// The most helper threads a Simpson value uses. Every thread steps the
// abscissa over every point and the caller adds every value up, so beyond a
// few helpers those chains, not the evaluations, bound the sum; more helpers
// would only take cores from other jobs.
constexpr int kMaxHelpers = 3;

// How a Simpson value shares its work among threads. The additions of the sum
// and the steps of the abscissa keep their one order on the calling thread;
// helper threads evaluate F(x)/G(x) for blocks of points ahead of it (each
// thread steps the abscissa itself, the same additions in the same order).
struct ParallelPlan {
    // Fewer interior pairs than this stay on the calling thread.
    std::int64_t minPairs;
    // Pairs of points handed between the threads at once; divides 2^16.
    std::int64_t blockPairs;
    // Helper threads to use, at most kMaxHelpers; negative: as many as
    // CoreLease grants (CoreBudget.h).
    int helpers;
    // False: the calling thread works a block alone when the helpers have not
    // delivered it yet. True (for tests): it waits for them.
    bool waitForHelpers;
};

// How the integrand evaluations of the Simpson values were done: which loops
// and which threads carried them. Nothing here changes a result; it tells a
// user why a calculation took the time it took, and tests that each path does
// its share. Counted once per stretch or block of points, never per point.
struct WorkCounts {
    // By the code that computed them. A finished Simpson value for n
    // subintervals adds n + 1 to fast + plain + checked.
    std::int64_t fast = 0;      // unchecked stretches in the backend's fast loops
    std::int64_t plain = 0;     // unchecked stretches in plain code, for operands the fast loops cannot take
    std::int64_t checked = 0;   // one at a time with checked operations: the ends, the last point, Integrand()
    std::int64_t replayed = 0;  // repeated by the checked replay of a stretch or block that faulted

    // The points of the interior pairs (n - 2 per Simpson value) by the thread
    // that evaluated them.
    std::int64_t oneThread = 0;             // sums on the calling thread alone
    std::int64_t caller = 0;                // the calling thread's part of the parallel sums
    std::int64_t helpers[kMaxHelpers] = {};  // each helper's values that the calling thread took

    // How often the calling thread of a parallel sum woke helpers waiting for
    // room in the ring.
    std::int64_t wakeUps = 0;
};

class CalculationState {
public:
    CalculationState();

    // Inputs: limits and coefficients of F(x) = c x^3 + d x^2 + e x + f and
    // G(x) = p x^3 + q x^2 + r x + t. Set before the first call.
    Extended a, b, c, d, e, f, p, q, r, t;

    // F(x)/G(x) by Horner's rule, both polynomials in full, then one division.
    Extended Integrand(Extended x);

    // The composite Simpson value for n subintervals (n positive and even),
    // under the calling thread's control word (its helper threads take it too).
    // A long sum runs on the cores that CoreLease grants (see ParallelPlan).
    Extended SimpsonSum(std::int32_t n);

    // Doubles n from 4 until eps > |S - S_prev|, then rounds S to a multiple of
    // eps. Raises EConvergenceError when n = 2^30 still differs by eps or more.
    // Runs under StandardControlWord whatever the calling thread's word, and
    // gives that word back, flags clear, on every path.
    // Precondition: eps >= the extended value nearest to 1e-14.
    Extended Integrate(Extended eps, ProgressHook hook = {});

    // After Integrate returned: the last count and |S - S_prev| of the last
    // pass, and its S before the rounding to a multiple of eps.
    std::int32_t LastCount() const { return lastCount_; }
    Extended LastDifference() const { return lastDifference_; }
    Extended LastValue() const { return lastValue_; }

    // The work of every Simpson value since the last Integrate began (or since
    // construction), the one that raised an error included.
    const WorkCounts& Work() const { return work_; }

private:
    friend struct CalculationStateTesting;  // tests lower the bound of the refinement

    // Calls the hook of the running Integrate, if any; raises ECalculationCancelled
    // when it says stop.
    void Report(std::int32_t n) const;

    std::int32_t lastCount_ = 0;
    Extended lastDifference_;
    Extended lastValue_;
    ProgressHook hook_{};
    std::int32_t maxSubintervals_ = kMaxSubintervals;
    ParallelPlan plan_;
    WorkCounts work_;
};

}  // namespace simps
