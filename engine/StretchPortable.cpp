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

// Each operation tested as it completes.
struct CheckedArithmetic {
    Extended Add(Extended a, Extended b) { return Checked(a + b); }
    Extended Mul(Extended a, Extended b) { return Checked(a * b); }
    Extended Div(Extended a, Extended b) { return Checked(a / b); }
};

// F(x)/G(x) in the arithmetic `ar` (CheckedArithmetic or FlagBatch), inline
// in full so that a FlagBatch's flags stay in a register.
template <class Arithmetic>
[[gnu::always_inline]] inline Extended Integrand(Arithmetic& ar, const Coefficients& k, Extended x) {
    Extended n = ar.Mul(k.c, x);
    n = ar.Add(n, k.d);
    n = ar.Mul(n, x);
    n = ar.Add(n, k.e);
    n = ar.Mul(n, x);
    n = ar.Add(n, k.f);
    Extended d = ar.Mul(k.p, x);
    d = ar.Add(d, k.q);
    d = ar.Mul(d, x);
    d = ar.Add(d, k.r);
    d = ar.Mul(d, x);
    d = ar.Add(d, k.t);
    return ar.Div(n, d);
}

}  // namespace

Extended CheckedAdd(Extended a, Extended b) { return Checked(a + b); }
Extended CheckedSub(Extended a, Extended b) { return Checked(a - b); }
Extended CheckedMul(Extended a, Extended b) { return Checked(a * b); }
Extended CheckedDiv(Extended a, Extended b) { return Checked(a / b); }
Extended CheckedIntegrand(const Coefficients& k, Extended x) {
    CheckedArithmetic checked;
    return Integrand(checked, k, x);
}

void CheckedPairs(const Coefficients& k, Extended h, Extended& x, Extended& sum, std::int64_t pairs) {
    const Extended four = WeightOdd(), two = WeightEven();
    Extended xs = x, s = sum;
    for (std::int64_t j = 0; j < pairs; ++j) {
        xs = Checked(xs + h);
        s = Checked(Checked(CheckedIntegrand(k, xs) * four) + s);
        xs = Checked(xs + h);
        s = Checked(Checked(CheckedIntegrand(k, xs) * two) + s);
    }
    x = xs;
    sum = s;
}

Stretches::Stretches(const Coefficients& k, Extended h) : k_(k), h_(h), backend_{} {}

void Stretches::Pairs(Extended& x, Extended& sum, std::int64_t pairs) const {
    const Extended four = WeightOdd(), two = WeightEven();
    Extended xs = x, s = sum;
    FlagBatch ar;
    for (std::int64_t j = 0; j < pairs; ++j) {
        xs = ar.Add(xs, h_);
        s = ar.Add(ar.Mul(Integrand(ar, k_, xs), four), s);
        xs = ar.Add(xs, h_);
        s = ar.Add(ar.Mul(Integrand(ar, k_, xs), two), s);
    }
    x = xs;
    sum = s;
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
