#pragma once
// F(x)/G(x), weighted, as one chain of the software arithmetic
// (numeric/SoftChain.h): the fast path of the software backend's loops.
//
// The operations are those of Integrand() in Stretch.h followed by the weight,
// on the same operands in the same order, except two kinds whose result is
// known before they run, given a normal x: a zero coefficient times x (then
// the partial value so far is a zero) is that zero, with no flag, so leading
// zero coefficients leave the first nonzero one as the value; and adding a
// zero coefficient to a normal partial value leaves it as it is, with no
// flag. A weight of 4 or 2 multiplies exactly. So the chain gives the bits and
// the flags of the general operations, or false where some value on the way
// is not a normal number of the common range (x itself included); the caller
// then runs the general operations.
//
// Works on the software arithmetic's bits in any build, so that its tests can
// set it beside the general operations (and the x87 unit) everywhere.

#include <cstdint>

#include "engine/Stretch.h"
#include "numeric/SoftChain.h"

namespace simps::engine {

class ChainIntegrand {
public:
    explicit ChainIntegrand(const Coefficients& k) : f_(Prepare(k.c, k.d, k.e, k.f)), g_(Prepare(k.p, k.q, k.r, k.t)) {}

    // 2^scale F(x)/G(x) (scale 0, 1 or 2) into `out`, its flags ORed into
    // `flags`; false (out and flags unspecified) where the chain cannot settle it.
    [[gnu::always_inline]] bool Weighted(soft::Bits x, std::int32_t scale, soft::Bits& out,
                                         std::uint16_t& flags) const {
        soft::Normal xn, n, d, q;
        if (!soft::Unpack(x, xn) || !Evaluate(f_, xn, n, flags) || !Evaluate(g_, xn, d, flags) ||
            !soft::DivNormal(n, d, q, flags) || !soft::ScaleNormal(q, scale, q))
            return false;
        out = soft::Pack(q);
        return true;
    }

    // Weighted() at two points, x1 with scale1 and x2 with scale2, their
    // operations interleaved so that the two chains of each step run side by
    // side; false (outs and flags unspecified) where either cannot be settled.
    [[gnu::always_inline]] bool WeightedPair(soft::Bits x1, std::int32_t scale1, soft::Bits x2, std::int32_t scale2,
                                             soft::Bits& out1, soft::Bits& out2, std::uint16_t& flags) const {
        soft::Normal x1n, x2n, n1, n2, d1, d2, q1, q2;
        if (!soft::Unpack(x1, x1n) || !soft::Unpack(x2, x2n) || !EvaluatePair(f_, x1n, x2n, n1, n2, flags) ||
            !EvaluatePair(g_, x1n, x2n, d1, d2, flags) || !soft::DivNormal(n1, d1, q1, flags) ||
            !soft::DivNormal(n2, d2, q2, flags) || !soft::ScaleNormal(q1, scale1, q1) ||
            !soft::ScaleNormal(q2, scale2, q2))
            return false;
        out1 = soft::Pack(q1);
        out2 = soft::Pack(q2);
        return true;
    }

private:
    // a[3] x^3 + a[2] x^2 + a[1] x + a[0] from its leading nonzero coefficient a[degree].
    struct Cubic {
        soft::Normal a[4];
        int degree;  // -1: some coefficient neither zero nor normal, or all zero: no chain
        bool zero[4];
    };

    static Cubic Prepare(Extended a3, Extended a2, Extended a1, Extended a0) {
        Cubic cubic{};
        cubic.degree = -1;
        const Extended all[4] = {a0, a1, a2, a3};
        for (int i = 3; i >= 0; --i) {
            const soft::Bits bits{all[i].significand(), all[i].signExponent()};
            cubic.zero[i] = bits.significand == 0 && (bits.signExponent & 0x7FFF) == 0;
            if (!cubic.zero[i] && !soft::Unpack(bits, cubic.a[i])) return Cubic{{}, -1, {}};
            if (!cubic.zero[i] && cubic.degree < 0) cubic.degree = i;
        }
        return cubic;
    }

    // v := v x, then v := v + a[i] unless a[i] is zero.
    [[gnu::always_inline]] static bool Step(const Cubic& k, int i, soft::Normal x, soft::Normal& v,
                                            std::uint16_t& flags) {
        return soft::MulNormal(v, x, v, flags) && (k.zero[i] || soft::AddNormal(v, k.a[i], v, flags));
    }

    [[gnu::always_inline]] static bool Evaluate(const Cubic& k, soft::Normal x, soft::Normal& v,
                                                std::uint16_t& flags) {
        switch (k.degree) {
            case 3:
                v = k.a[3];
                return Step(k, 2, x, v, flags) && Step(k, 1, x, v, flags) && Step(k, 0, x, v, flags);
            case 2:
                v = k.a[2];
                return Step(k, 1, x, v, flags) && Step(k, 0, x, v, flags);
            case 1:
                v = k.a[1];
                return Step(k, 0, x, v, flags);
            case 0:
                v = k.a[0];
                return true;
            default:
                return false;
        }
    }

    // Step() at two points.
    [[gnu::always_inline]] static bool StepPair(const Cubic& k, int i, soft::Normal x1, soft::Normal x2,
                                                soft::Normal& v1, soft::Normal& v2, std::uint16_t& flags) {
        if (!soft::MulNormal(v1, x1, v1, flags) || !soft::MulNormal(v2, x2, v2, flags)) return false;
        return k.zero[i] || (soft::AddNormal(v1, k.a[i], v1, flags) && soft::AddNormal(v2, k.a[i], v2, flags));
    }

    // Evaluate() at two points.
    [[gnu::always_inline]] static bool EvaluatePair(const Cubic& k, soft::Normal x1, soft::Normal x2,
                                                    soft::Normal& v1, soft::Normal& v2, std::uint16_t& flags) {
        if (k.degree < 0) return false;
        v1 = v2 = k.a[k.degree];
        switch (k.degree) {
            case 3:
                return StepPair(k, 2, x1, x2, v1, v2, flags) && StepPair(k, 1, x1, x2, v1, v2, flags) &&
                       StepPair(k, 0, x1, x2, v1, v2, flags);
            case 2:
                return StepPair(k, 1, x1, x2, v1, v2, flags) && StepPair(k, 0, x1, x2, v1, v2, flags);
            case 1:
                return StepPair(k, 0, x1, x2, v1, v2, flags);
            default:
                return true;
        }
    }

    Cubic f_, g_;
};

}  // namespace simps::engine
