// The engine's loops in plain Extended code, for every backend other than the
// x87 unit: the same operations in the same order as there. Each checked
// operation sets the calling thread's own flags as it completes, so the checked
// operations need no barrier to stay in order; the unchecked stretches gather
// theirs in a FlagBatch, which hands them to the thread when the stretch ends.

#include "engine/Stretch.h"
#include "numeric/Fpu.h"

namespace simps::engine {

namespace {

inline Extended Checked(Extended v) {
    CheckStep(v);
    return v;
}

}  // namespace

// Each operation tested as it completes.
Extended CheckedAdd(Extended a, Extended b) { return Checked(a + b); }
Extended CheckedSub(Extended a, Extended b) { return Checked(a - b); }
Extended CheckedMul(Extended a, Extended b) { return Checked(a * b); }
Extended CheckedDiv(Extended a, Extended b) { return Checked(a / b); }

Stretches::Stretches(const Coefficients& k, Extended h) : k_(k), h_(h), backend_{} {}

bool Stretches::Fast() const { return true; }  // every operand takes the one loop

void Stretches::Pairs(Extended& x, Extended& sum, std::int64_t pairs) const {
    FlagBatch ar;
    PairsIn(ar, k_, h_, x, sum, pairs);
}

void Stretches::Evaluate(Extended& x, std::int64_t points, Share share, Extended* values) const {
    Extended xs = x;
    FlagBatch ar;
    int slot = 0;
    for (std::int64_t j = 0; j < points; ++j) {
        xs = ar.Add(xs, h_);
        if (slot == share.index) values[j] = Integrand(ar, k_, xs);
        if (++slot == share.count) slot = 0;
    }
    x = xs;
}

void Stretches::Sum(Extended& x, Extended& sum, std::int64_t points, Share share, const Extended* values) const {
    const Extended four = WeightOdd(), two = WeightEven();
    Extended xs = x, s = sum;
    FlagBatch ar;
    int slot = 0;
    for (std::int64_t j = 0; j < points; ++j) {
        xs = ar.Add(xs, h_);
        const Extended v = slot == share.index ? Integrand(ar, k_, xs) : values[j];
        s = ar.Add(ar.Mul(v, j % 2 == 0 ? four : two), s);
        if (++slot == share.count) slot = 0;
    }
    x = xs;
    sum = s;
}

}  // namespace simps::engine
