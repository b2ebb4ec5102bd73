#pragma once
// A second, straightforward implementation of the integrand and the Simpson sum:
// one extended operation after the other in the defined order, no fault
// detection. The engine must give the same bits wherever no fault occurs.

#include <gtest/gtest.h>

#include <cstdint>

#include "EngineValues.h"
#include "engine/Simpson.h"
#include "numeric/Errors.h"
#include "numeric/Fpu.h"
#include "support/Bits.h"

namespace simps::test {

// One input written in a test: an integer (exactly) or any extended value.
struct Input {
    constexpr Input(std::int64_t n) : value(Extended::FromInteger(n)) {}  // NOLINT: implicit on purpose
    constexpr Input(Extended v) : value(v) {}                             // NOLINT: implicit on purpose
    Extended value;
};

struct Inputs {
    Extended a, b, c, d, e, f, p, q, r, t;

    constexpr Inputs() = default;
    // The limits a, b, F's coefficients c, d, e, f and G's p, q, r, t.
    constexpr Inputs(Input a_, Input b_, Input c_, Input d_, Input e_, Input f_, Input p_, Input q_, Input r_,
                     Input t_)
        : a(a_.value), b(b_.value), c(c_.value), d(d_.value), e(e_.value), f(f_.value), p(p_.value),
          q(q_.value), r(r_.value), t(t_.value) {}

    // The coefficients in the order c, d, e, f, p, q, r, t (0 ... 7).
    Extended& Coefficient(int i) {
        Extended* const all[] = {&c, &d, &e, &f, &p, &q, &r, &t};
        return *all[i];
    }

    void LoadInto(CalculationState& s) const {
        s.a = a;
        s.b = b;
        s.c = c;
        s.d = d;
        s.e = e;
        s.f = f;
        s.p = p;
        s.q = q;
        s.r = r;
        s.t = t;
    }

    // A calculation state holding these inputs.
    CalculationState Make() const {
        CalculationState s;
        LoadInto(s);
        return s;
    }
};

inline Extended ReferenceIntegrand(const Inputs& in, Extended x) {
    Extended n = in.c * x;
    n = n + in.d;
    n = n * x;
    n = n + in.e;
    n = n * x;
    n = n + in.f;
    Extended d = in.p * x;
    d = d + in.q;
    d = d * x;
    d = d + in.r;
    d = d * x;
    d = d + in.t;
    return n / d;
}

// The value nearest to 1/3.
inline Extended Third() { return Bits(0, 0x3FFD, 0xAAAAAAAAAAAAAAAB); }

inline Extended ReferenceSimpsonSum(const Inputs& in, std::int32_t n) {
    const Extended four = Int(4), two = Int(2);
    Extended sum = ReferenceIntegrand(in, in.a);
    sum = sum + ReferenceIntegrand(in, in.b);
    Extended h = (in.b - in.a) / Int(n);
    Extended x = in.a;
    for (std::int32_t i = 1; i <= n - 1; ++i) {
        x = x + h;
        const Extended w = (i % 2 == 1) ? four : two;
        sum = ReferenceIntegrand(in, x) * w + sum;
    }
    return (h * sum) * Third();
}

// The first fault of the plain computation in the defined order, found by
// testing the flags after every operation.
enum class Fault { kNone, kInvalid, kZeroDivide, kOverflow };

class FaultFinder {
public:
    // Runs one operation; `op` is one of + - * /. Kept out of line, so each
    // operation completes, and its flags are read, before the next begins.
    [[gnu::noinline]] Extended operator()(Extended a, char op, Extended b) {
        const Extended r = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : a / b;
        const std::uint16_t flags = FaultFlagsAfter(r);
        if (flags != 0) {
            if (first == Fault::kNone)
                first = (flags & fpu::kInvalid)      ? Fault::kInvalid
                        : (flags & fpu::kZeroDivide) ? Fault::kZeroDivide
                                                     : Fault::kOverflow;
            fpu::ClearFlags();
        }
        return r;
    }

    Fault first = Fault::kNone;
};

inline Extended FaultIntegrand(const Inputs& in, Extended x, FaultFinder& op) {
    Extended n = op(in.c, '*', x);
    n = op(n, '+', in.d);
    n = op(n, '*', x);
    n = op(n, '+', in.e);
    n = op(n, '*', x);
    n = op(n, '+', in.f);
    Extended d = op(in.p, '*', x);
    d = op(d, '+', in.q);
    d = op(d, '*', x);
    d = op(d, '+', in.r);
    d = op(d, '*', x);
    d = op(d, '+', in.t);
    return op(n, '/', d);
}

// The first fault of ReferenceSimpsonSum(in, n), kNone when it has none.
inline Fault ReferenceFault(const Inputs& in, std::int32_t n) {
    const Extended four = Int(4), two = Int(2);
    FaultFinder op;
    fpu::ClearFlags();
    Extended sum = FaultIntegrand(in, in.a, op);
    sum = op(sum, '+', FaultIntegrand(in, in.b, op));
    const Extended h = op(op(in.b, '-', in.a), '/', Int(n));
    Extended x = in.a;
    for (std::int32_t i = 1; i <= n - 1 && op.first == Fault::kNone; ++i) {
        x = op(x, '+', h);
        const Extended w = (i % 2 == 1) ? four : two;
        sum = op(op(FaultIntegrand(in, x, op), '*', w), '+', sum);
    }
    op(op(h, '*', sum), '*', Third());
    ResetFpu();
    return op.first;
}

// Runs `run` and returns the fault class of the arithmetic error it raised (kNone: none).
template <class Run>
Fault FaultOf(Run&& run) {
    try {
        run();
        return Fault::kNone;
    } catch (const EInvalidOp& e) {
        EXPECT_EQ(e.Message(), "Invalid floating point operation");
        return Fault::kInvalid;
    } catch (const EZeroDivide& e) {
        EXPECT_EQ(e.Message(), "Floating point division by zero");
        return Fault::kZeroDivide;
    } catch (const EOverflow& e) {
        EXPECT_EQ(e.Message(), "Floating point overflow");
        return Fault::kOverflow;
    }
}

inline const char* Name(Fault f) {
    switch (f) {
        case Fault::kNone: return "none";
        case Fault::kInvalid: return "EInvalidOp";
        case Fault::kZeroDivide: return "EZeroDivide";
        default: return "EOverflow";
    }
}

}  // namespace simps::test
