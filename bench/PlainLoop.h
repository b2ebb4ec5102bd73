#pragma once
// The yardstick of the engine benchmarks: the composite Simpson value in
// straightforward x87 long double code, the defined order of operations and
// no fault detection. Only in a build for the x87 backend, whose ToX87 gives
// the loop its operands.

#include <cstdint>

#include "numeric/Extended.h"

#if SIMPS_EXTENDED_X87
namespace simps::bench {

// Limits and coefficients of F(x)/G(x), held as data read at run time, as the engine's are.
struct PlainLoop {
    long double a, b, c, d, e, f, p, q, r, t;

    long double F(long double x) const {
        long double n = c * x;
        n = n + d;
        n = n * x;
        n = n + e;
        n = n * x;
        n = n + f;
        long double g = p * x;
        g = g + q;
        g = g * x;
        g = g + r;
        g = g * x;
        g = g + t;
        return n / g;
    }

    [[gnu::noinline]] long double SimpsonSum(std::int32_t n) const {
        long double sum = F(a);
        sum = sum + F(b);
        const long double h = (b - a) / static_cast<long double>(n);
        long double x = a;
        for (std::int32_t i = 1; i <= n - 1; ++i) {
            x = x + h;
            const long double w = (i % 2 == 1) ? 4.0L : 2.0L;
            sum = F(x) * w + sum;
        }
        return (h * sum) * 0xAAAAAAAAAAAAAAABp-65L;
    }
};

}  // namespace simps::bench
#endif
