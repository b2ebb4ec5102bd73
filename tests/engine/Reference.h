#pragma once
// A second, straightforward implementation of the integrand and the Simpson sum:
// plain long double arithmetic in the defined order, no fault detection. The
// engine must give the same bits wherever no fault occurs.

#include <cstdint>

#include "engine/Simpson.h"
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

}  // namespace simps::test
