#include "numeric/PowerOfTen.h"

#include <array>
#include <cassert>
#include <cstddef>

namespace simps {

namespace {

#include "numeric/PowerOfTenTables.inc"

template <std::size_t N>
std::array<long double, N> Load(const ExtendedBits (&bits)[N]) {
    std::array<long double, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = Extended::FromBits(bits[i].sign, bits[i].biasedExponent, bits[i].significand).value();
    return out;
}

const std::array<long double, 32> kA = Load(kTableA);
const std::array<long double, 15> kB = Load(kTableB);  // kB[k - 1] = 10^(32k)
const std::array<long double, 9> kC = Load(kTableC);   // kC[k - 1] = 10^(512k)

}  // namespace

Extended TableA(int k) { assert(k >= 0 && k < 32); return kA[static_cast<std::size_t>(k)]; }
Extended TableB(int k) { assert(k >= 1 && k <= 15); return kB[static_cast<std::size_t>(k - 1)]; }
Extended TableC(int k) { assert(k >= 1 && k <= 9); return kC[static_cast<std::size_t>(k - 1)]; }

Extended ScaleByPowerOfTen(Extended x, std::int32_t n) {
    if (n == 0) return x;
    assert(n > -5120 && n < 5120);
    const std::uint32_t m = static_cast<std::uint32_t>(n < 0 ? -n : n);
    const std::uint32_t b = (m >> 5) & 15u;
    const std::uint32_t c = m >> 9;
    long double v = x.value();
    if (n > 0) {
        v *= kA[m & 31u];
        if (b != 0) v *= kB[b - 1];
        if (c != 0) v *= kC[c - 1];
    } else {
        v /= kA[m & 31u];
        if (b != 0) v /= kB[b - 1];
        if (c != 0) v /= kC[c - 1];
    }
    return v;
}

}  // namespace simps
