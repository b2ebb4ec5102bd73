#pragma once
// A second, straightforward implementation of the integrand and the Simpson sum:
// plain long double arithmetic in the defined order, no fault detection. The
// engine must give the same bits wherever no fault occurs.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/Simpson.h"
#include "numeric/Errors.h"
#include "numeric/Fpu.h"
#include "support/Bits.h"

namespace simps::test {

struct Inputs {
    long double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, p = 0, q = 0, r = 0, t = 0;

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

// Kept out of line so the compiler evaluates exactly what is written.
[[gnu::noinline]] inline long double ReferenceIntegrand(const Inputs& in, long double x) {
    long double n = in.c * x;
    n = n + in.d;
    n = n * x;
    n = n + in.e;
    n = n * x;
    n = n + in.f;
    long double d = in.p * x;
    d = d + in.q;
    d = d * x;
    d = d + in.r;
    d = d * x;
    d = d + in.t;
    return n / d;
}

[[gnu::noinline]] inline long double ReferenceSimpsonSum(const Inputs& in, std::int32_t n) {
    const long double third = Bits(0, 0x3FFD, 0xAAAAAAAAAAAAAAAB).value();  // nearest to 1/3
    long double sum = ReferenceIntegrand(in, in.a);
    sum = sum + ReferenceIntegrand(in, in.b);
    long double h = (in.b - in.a) / static_cast<long double>(n);
    long double x = in.a;
    for (std::int32_t i = 1; i <= n - 1; ++i) {
        x = x + h;
        long double w = (i % 2 == 1) ? 4.0L : 2.0L;
        sum = ReferenceIntegrand(in, x) * w + sum;
    }
    return (h * sum) * third;
}

// The first fault of the plain computation in the defined order, found by
// testing the flags after every operation.
enum class Fault { kNone, kInvalid, kZeroDivide, kOverflow };

class FaultFinder {
public:
    // Runs one operation; `op` is one of + - * /. Kept out of line, so each
    // operation completes, and its flags are read, before the next begins.
    [[gnu::noinline]] long double operator()(long double a, char op, long double b) {
        long double r = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : a / b;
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

inline long double FaultIntegrand(const Inputs& in, long double x, FaultFinder& op) {
    long double n = op(in.c, '*', x);
    n = op(n, '+', in.d);
    n = op(n, '*', x);
    n = op(n, '+', in.e);
    n = op(n, '*', x);
    n = op(n, '+', in.f);
    long double d = op(in.p, '*', x);
    d = op(d, '+', in.q);
    d = op(d, '*', x);
    d = op(d, '+', in.r);
    d = op(d, '*', x);
    d = op(d, '+', in.t);
    return op(n, '/', d);
}

// The first fault of ReferenceSimpsonSum(in, n), kNone when it has none.
inline Fault ReferenceFault(const Inputs& in, std::int32_t n) {
    const long double third = Bits(0, 0x3FFD, 0xAAAAAAAAAAAAAAAB).value();
    FaultFinder op;
    fpu::ClearFlags();
    long double sum = FaultIntegrand(in, in.a, op);
    sum = op(sum, '+', FaultIntegrand(in, in.b, op));
    const long double h = op(op(in.b, '-', in.a), '/', static_cast<long double>(n));
    long double x = in.a;
    for (std::int32_t i = 1; i <= n - 1 && op.first == Fault::kNone; ++i) {
        x = op(x, '+', h);
        const long double w = (i % 2 == 1) ? 4.0L : 2.0L;
        sum = op(op(FaultIntegrand(in, x, op), '*', w), '+', sum);
    }
    op(op(h, '*', sum), '*', third);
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
