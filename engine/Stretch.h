#pragma once
// The engine's inner loops, one implementation per arithmetic backend:
// StretchX87.cpp (hand-scheduled x87 code) where Extended is the x87 unit's own
// format, StretchPortable.cpp (plain Extended code) everywhere else. Both
// perform exactly the operations of the defined order on the same operands, so
// they give the same bits; they differ only in speed.
//
// Two kinds of code live here:
// - checked operations, which raise the error of a fault at the operation that
//   meets it (flags must be clear before the first one);
// - unchecked stretches, which leave their flags for one test at the end
//   (`FaultFlagsAfter`); a stretch that faulted is replayed with checked
//   operations to find its first fault.

#include <cstddef>
#include <cstdint>

#include "numeric/Extended.h"

namespace simps::engine {

struct Coefficients {
    Extended c, d, e, f, p, q, r, t;
};

// Weights of the interior points: 4 at odd positions, 2 at even ones.
inline Extended WeightOdd() { return Extended::FromBits(false, 0x4001, 0x8000000000000000); }   // 4
inline Extended WeightEven() { return Extended::FromBits(false, 0x4000, 0x8000000000000000); }  // 2

// --- Checked operations: each one raises the error of its own fault, and no
// later operation runs before that test.
Extended CheckedAdd(Extended a, Extended b);
Extended CheckedSub(Extended a, Extended b);
Extended CheckedMul(Extended a, Extended b);
Extended CheckedDiv(Extended a, Extended b);
// F(x)/G(x): Horner's rule for both polynomials in full, then one division.
Extended CheckedIntegrand(const Coefficients& k, Extended x);
// `pairs` pairs of interior points from (x, sum): x := x + h, sum := F(x)/G(x) * 4 + sum,
// x := x + h, sum := F(x)/G(x) * 2 + sum; each operation checked.
void CheckedPairs(const Coefficients& k, Extended h, Extended& x, Extended& sum, std::int64_t pairs);

// Which points of a run a thread evaluates: point j (0 based) when j % count == index.
struct Share {
    int index;
    int count;
};

// The unchecked stretches for one set of coefficients and one step h.
// Immutable after construction, so threads may share one.
class Stretches {
public:
    Stretches(const Coefficients& k, Extended h);

    // The same operations as CheckedPairs, with no test between them.
    void Pairs(Extended& x, Extended& sum, std::int64_t pairs) const;

    // Advances x over `points` points (x := x + h each) and stores F(x)/G(x) into
    // values[j] for the points j of `share`; the other entries are left alone.
    void Evaluate(Extended& x, std::int64_t points, Share share, Extended* values) const;

    // The pairs of Pairs over `points` points (an even count, the first point at
    // an odd position): the points of `share` are evaluated here, the others'
    // values are taken from values[j] (stored there by Evaluate).
    void Sum(Extended& x, Extended& sum, std::int64_t points, Share share, const Extended* values) const;

    // Room for the backend's own form of the operands.
    static constexpr std::size_t kBackendBytes = 192;

private:
    Coefficients k_;
    Extended h_;
    // The backend's own form of the operands and its choice of loop (unused
    // by the portable backend).
    [[maybe_unused]] alignas(64) unsigned char backend_[kBackendBytes];
    [[maybe_unused]] int kernel_ = -1;
};

}  // namespace simps::engine
