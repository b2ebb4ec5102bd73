// The engine's loops in plain Extended code, for every backend other than the
// x87 unit: the same operations in the same order as there. Each operation
// sets the calling thread's own flags as it completes, so the checked
// operations need no barrier to stay in order.

#include "engine/Stretch.h"
#include "numeric/Fpu.h"

namespace simps::engine {

namespace {

inline Extended Checked(Extended v) {
    CheckStep(v);
    return v;
}

template <class Op>
Extended Integrand(const Coefficients& k, Extended x, Op&& op) {
    Extended n = op(k.c * x);
    n = op(n + k.d);
    n = op(n * x);
    n = op(n + k.e);
    n = op(n * x);
    n = op(n + k.f);
    Extended d = op(k.p * x);
    d = op(d + k.q);
    d = op(d * x);
    d = op(d + k.r);
    d = op(d * x);
    d = op(d + k.t);
    return op(n / d);
}

// No test between operations (a type, not a function, so that it inlines).
struct Plain {
    Extended operator()(Extended v) const { return v; }
};

}  // namespace

Extended CheckedAdd(Extended a, Extended b) { return Checked(a + b); }
Extended CheckedSub(Extended a, Extended b) { return Checked(a - b); }
Extended CheckedMul(Extended a, Extended b) { return Checked(a * b); }
Extended CheckedDiv(Extended a, Extended b) { return Checked(a / b); }
Extended CheckedIntegrand(const Coefficients& k, Extended x) { return Integrand(k, x, Checked); }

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
    for (std::int64_t j = 0; j < pairs; ++j) {
        xs = xs + h_;
        s = Integrand(k_, xs, Plain{}) * four + s;
        xs = xs + h_;
        s = Integrand(k_, xs, Plain{}) * two + s;
    }
    x = xs;
    sum = s;
}

void Stretches::Evaluate(Extended& x, std::int64_t points, Share share, Extended* values) const {
    Extended xs = x;
    int slot = 0;
    for (std::int64_t j = 0; j < points; ++j) {
        xs = xs + h_;
        if (slot == share.index) values[j] = Integrand(k_, xs, Plain{});
        if (++slot == share.count) slot = 0;
    }
    x = xs;
}

void Stretches::Sum(Extended& x, Extended& sum, std::int64_t points, Share share, const Extended* values) const {
    const Extended four = WeightOdd(), two = WeightEven();
    Extended xs = x, s = sum;
    int slot = 0;
    for (std::int64_t j = 0; j < points; ++j) {
        xs = xs + h_;
        const Extended v = slot == share.index ? Integrand(k_, xs, Plain{}) : values[j];
        s = v * (j % 2 == 0 ? four : two) + s;
        if (++slot == share.count) slot = 0;
    }
    x = xs;
    sum = s;
}

}  // namespace simps::engine
