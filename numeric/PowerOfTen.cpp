/*
 * Splits a decimal exponent into three bit fields, each picking a factor from a table built at
 * compile time from raw bits, and applies the factors in turn; the checked accessors read the same
 * arrays.
 */
#include "numeric/PowerOfTen.h"

#include <array>
#include <cstddef>

#include "numeric/Errors.h"

namespace simps {

namespace {

#include "numeric/PowerOfTenTables.inc"

template <std::size_t N>
constexpr std::array<Extended, N> Entries(const ExtendedBits (&bits)[N]) {
    std::array<Extended, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = Extended::FromBits(bits[i].sign, bits[i].biasedExponent, bits[i].significand);
    return out;
}

// Constant data, ready before any code runs (a static initializer may convert).
constexpr std::array<Extended, 32> kA = Entries(kTableA);
constexpr std::array<Extended, 15> kB = Entries(kTableB);  // kB[k - 1] = 10^(32k)
constexpr std::array<Extended, 9> kC = Entries(kTableC);   // kC[k - 1] = 10^(512k)

Extended Entry(const Extended* table, int size, int index) {
    if (index < 0 || index >= size) RaiseRangeError();
    return table[index];
}

}  // namespace

Extended TableA(int k) { return Entry(kA.data(), 32, k); }
// Index 0 becomes -1 and fails the check, as B starts at 10^32.
Extended TableB(int k) { return Entry(kB.data(), 15, k - 1); }
Extended TableC(int k) { return Entry(kC.data(), 9, k - 1); }

Extended ScaleByPowerOfTen(Extended x, std::int32_t n) {
    if (n == 0) return x;
    // Tested before the negation below, which would overflow for the smallest int32; it also keeps
    // c within 9.
    if (n <= -kScaleLimit || n >= kScaleLimit) RaiseRangeError();
    const std::uint32_t m = static_cast<std::uint32_t>(n < 0 ? -n : n);
    // For n = 1000, 8 + 15 * 32 + 1 * 512 selects kA[8], kB[14] and kC[0].
    const std::uint32_t b = (m >> 5) & 15u;
    const std::uint32_t c = m >> 9;
    Extended v = x;
    if (n > 0) {
        // Each step rounds, so another order could change the last bit.
        v = v * kA[m & 31u];
        if (b != 0) v = v * kB[b - 1];
        if (c != 0) v = v * kC[c - 1];
    } else {
        v = v / kA[m & 31u];
        if (b != 0) v = v / kB[b - 1];
        if (c != 0) v = v / kC[c - 1];
    }
    return v;
}

}  // namespace simps
