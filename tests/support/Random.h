#pragma once
// Random inputs for the tests and the benchmarks, from a fixed seed: the same
// numbers on every platform and standard library.

#include <cmath>
#include <cstdint>

#include "exact/Solve.h"

namespace simps::test {

// splitmix64.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1p-53; }  // [0, 1)
    double Between(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    double Sign() { return (Next() & 1) ? -1.0 : 1.0; }
    // A magnitude spread over the decades lo .. hi, with a random sign.
    double Decades(double lo, double hi) { return Sign() * std::pow(10.0, Between(lo, hi)); }

private:
    std::uint64_t state_;
};

// An extended value of any kind, by its fields, each kind as likely: zero, a
// small integer (-10 to 10), a random significand with any biased exponent
// of a finite value, or one with an exponent within 2^+-8. Ten of them make
// problems whose coefficients and limits mix the whole exponent range.
inline exact::Binary80 WideValue(Random& random) {
    const auto bits = [&](int lowest, int highest) {
        const int e = lowest + static_cast<int>(random.Next() % static_cast<std::uint64_t>(highest - lowest + 1));
        return exact::Binary80{(random.Next() & 1) != 0, static_cast<std::uint16_t>(e), random.Next() | (1ull << 63)};
    };
    switch (random.Next() % 6) {
        case 0: return exact::Binary80{};
        case 1: {
            const int v = static_cast<int>(random.Next() % 21) - 10;
            if (v == 0) return exact::Binary80{};
            const std::uint64_t m = static_cast<std::uint64_t>(v < 0 ? -v : v);
            const int top = 63 - __builtin_clzll(m);
            return exact::Binary80{v < 0, static_cast<std::uint16_t>(16383 + top), m << (63 - top)};
        }
        case 2: return bits(1, 0x7FFE);
        default: return bits(16383 - 8, 16383 + 8);
    }
}

}  // namespace simps::test
