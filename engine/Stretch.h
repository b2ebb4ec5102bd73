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

// F(x)/G(x) in the defined order, in the arithmetic `ar` (Add, Mul and Div on
// Extended: checked operations, or a stretch's unchecked ones): Horner's rule
// for F in full, then for G, then one division. Inline in full, so that an
// arithmetic that gathers flags keeps them in a register.
template <class Arithmetic>
[[gnu::always_inline]] inline Extended Cubic(Arithmetic& ar, Extended a3, Extended a2, Extended a1, Extended a0,
                                             Extended x) {
    Extended v = ar.Mul(a3, x);
    v = ar.Add(v, a2);
    v = ar.Mul(v, x);
    v = ar.Add(v, a1);
    v = ar.Mul(v, x);
    return ar.Add(v, a0);
}
template <class Arithmetic>
[[gnu::always_inline]] inline Extended Integrand(Arithmetic& ar, const Coefficients& k, Extended x) {
    const Extended n = Cubic(ar, k.c, k.d, k.e, k.f, x);
    const Extended d = Cubic(ar, k.p, k.q, k.r, k.t, x);
    return ar.Div(n, d);
}

// `pairs` pairs of interior points from (x, sum) in the arithmetic `ar`:
// x := x + h, sum := F(x)/G(x) * 4 + sum, x := x + h, sum := F(x)/G(x) * 2 + sum.
template <class Arithmetic>
[[gnu::always_inline]] inline void PairsIn(Arithmetic& ar, const Coefficients& k, Extended h, Extended& x,
                                           Extended& sum, std::int64_t pairs) {
    const Extended four = WeightOdd(), two = WeightEven();
    Extended xs = x, s = sum;
    for (std::int64_t j = 0; j < pairs; ++j) {
        xs = ar.Add(xs, h);
        s = ar.Add(ar.Mul(Integrand(ar, k, xs), four), s);
        xs = ar.Add(xs, h);
        s = ar.Add(ar.Mul(Integrand(ar, k, xs), two), s);
    }
    x = xs;
    sum = s;
}

// --- Checked operations: each one raises the error of its own fault, and no
// later operation runs before that test. Each backend defines these four.
Extended CheckedAdd(Extended a, Extended b);
Extended CheckedSub(Extended a, Extended b);
Extended CheckedMul(Extended a, Extended b);
Extended CheckedDiv(Extended a, Extended b);

// The checked operations as an arithmetic for Integrand() and PairsIn().
struct CheckedArithmetic {
    static Extended Add(Extended a, Extended b) { return CheckedAdd(a, b); }
    static Extended Sub(Extended a, Extended b) { return CheckedSub(a, b); }
    static Extended Mul(Extended a, Extended b) { return CheckedMul(a, b); }
    static Extended Div(Extended a, Extended b) { return CheckedDiv(a, b); }
};

// Integrand() above with every operation checked.
inline Extended CheckedIntegrand(const Coefficients& k, Extended x) {
    CheckedArithmetic checked;
    return Integrand(checked, k, x);
}

// PairsIn() above with every operation checked.
inline void CheckedPairs(const Coefficients& k, Extended h, Extended& x, Extended& sum, std::int64_t pairs) {
    CheckedArithmetic checked;
    PairsIn(checked, k, h, x, sum, pairs);
}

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

    // Whether these stretches run the backend's fast loops; false where an
    // operand is one those loops cannot take and plain code does the work.
    bool Fast() const;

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
