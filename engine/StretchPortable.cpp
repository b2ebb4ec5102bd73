// The engine's loops on the software arithmetic: the same operations in the
// same order as on the x87 unit. Each checked operation sets the calling
// thread's own flags as it completes, so the checked operations need no
// barrier to stay in order; the unchecked stretches gather theirs in a
// FlagBatch, which hands them to the thread when the stretch ends. The
// stretches evaluate each point as one chain (ChainIntegrand.h) where they
// can, and with the general operations where not.

#include "engine/ChainIntegrand.h"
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

namespace {

// 2^scale F(x)/G(x) (scale 2: the weight 4 of odd positions, 1: 2, 0: none).
[[gnu::always_inline]] inline Extended Weighted(FlagBatch& ar, const ChainIntegrand& chain, const Coefficients& k,
                                                Extended x, std::int32_t scale) {
    soft::Bits out;
    std::uint16_t flags = 0;
    if (chain.Weighted(softfpu::ToBits(x), scale, out, flags)) [[likely]] {
        ar.Raise(flags);
        return softfpu::FromBits(out);
    }
    const Extended v = Integrand(ar, k, x);
    if (scale == 0) return v;
    return ar.Mul(v, scale == 2 ? WeightOdd() : WeightEven());
}

// Weighted() at x1 (scale 2) and x2 (scale 1), the two chains side by side.
[[gnu::always_inline]] inline void WeightedPair(FlagBatch& ar, const ChainIntegrand& chain, const Coefficients& k,
                                                Extended x1, Extended x2, Extended& w1, Extended& w2) {
    soft::Bits out1, out2;
    std::uint16_t flags = 0;
    if (chain.WeightedPair(softfpu::ToBits(x1), 2, softfpu::ToBits(x2), 1, out1, out2, flags)) [[likely]] {
        ar.Raise(flags);
        w1 = softfpu::FromBits(out1);
        w2 = softfpu::FromBits(out2);
        return;
    }
    w1 = Weighted(ar, chain, k, x1, 2);
    w2 = Weighted(ar, chain, k, x2, 1);
}

// A value times 2^scale (scale 1 or 2), as Mul by the weight gives it.
[[gnu::always_inline]] inline Extended Scaled(FlagBatch& ar, Extended v, std::int32_t scale) {
    soft::Normal n;
    if (soft::Unpack(softfpu::ToBits(v), n) && soft::ScaleNormal(n, scale, n)) [[likely]]
        return softfpu::FromBits(soft::Pack(n));
    return ar.Mul(v, scale == 2 ? WeightOdd() : WeightEven());
}

}  // namespace

Stretches::Stretches(const Coefficients& k, Extended h) : k_(k), h_(h), backend_{} {}

bool Stretches::Fast() const { return true; }  // every operand takes the one loop

void Stretches::Pairs(Extended& x, Extended& sum, std::int64_t pairs) const {
    const ChainIntegrand chain(k_);
    Extended xs = x, s = sum;
    FlagBatch ar;
    for (std::int64_t j = 0; j < pairs; ++j) {
        // Both points' values first: they depend on x alone, and their flags
        // are gathered, so only the sum's own order matters.
        const Extended x1 = ar.Add(xs, h_);
        xs = ar.Add(x1, h_);
        Extended w1, w2;
        WeightedPair(ar, chain, k_, x1, xs, w1, w2);
        s = ar.Add(w1, s);
        s = ar.Add(w2, s);
    }
    x = xs;
    sum = s;
}

void Stretches::Evaluate(Extended& x, std::int64_t points, Share share, Extended* values) const {
    const ChainIntegrand chain(k_);
    Extended xs = x;
    FlagBatch ar;
    int slot = 0;
    for (std::int64_t j = 0; j < points; ++j) {
        xs = ar.Add(xs, h_);
        if (slot == share.index) values[j] = Weighted(ar, chain, k_, xs, 0);
        if (++slot == share.count) slot = 0;
    }
    x = xs;
}

void Stretches::Sum(Extended& x, Extended& sum, std::int64_t points, Share share, const Extended* values) const {
    const ChainIntegrand chain(k_);
    Extended xs = x, s = sum;
    FlagBatch ar;
    int slot = 0;
    for (std::int64_t j = 0; j < points; ++j) {
        xs = ar.Add(xs, h_);
        const std::int32_t scale = j % 2 == 0 ? 2 : 1;
        s = ar.Add(slot == share.index ? Weighted(ar, chain, k_, xs, scale) : Scaled(ar, values[j], scale), s);
        if (++slot == share.count) slot = 0;
    }
    x = xs;
    sum = s;
}

}  // namespace simps::engine
