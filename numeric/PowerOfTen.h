#pragma once
// Scaling by powers of ten with three constant tables:
//   A[k] = 10^k (k = 0..31), B[k] = 10^(32k) (k = 1..15), C[k] = 10^(512k) (k = 1..9),
// each the extended value nearest to its power (tools/gen_pow10_tables.py).

#include <cstdint>

#include "numeric/Extended.h"

namespace simps {

// Beyond this, |n| would index past table C (10^(512 * 9) is its last entry).
constexpr std::int32_t kScaleLimit = 5120;

struct ExtendedBits {
    bool sign;
    std::uint16_t biasedExponent;
    std::uint64_t significand;
};

// x * 10^n by at most three rounded operations: A[|n| mod 32], then
// B[(|n| div 32) mod 16] when nonzero, then C[|n| div 512] when nonzero;
// multiplying for n > 0, dividing for n < 0; x unchanged for n = 0. The A step
// runs even when its entry is 10^0.
// |n| < kScaleLimit, else raises ERangeError ("Range check error").
// Rounds under the control word in force; reports nothing.
Extended ScaleByPowerOfTen(Extended x, std::int32_t n);

// Table entries, for tests: TableA(0..31), TableB(1..15), TableC(1..9); another
// index raises ERangeError.
Extended TableA(int k);
Extended TableB(int k);
Extended TableC(int k);

}  // namespace simps
