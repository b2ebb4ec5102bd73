// Power-of-ten scaling: every table entry against exact integer arithmetic,
// and the order of the factors.

#include <gtest/gtest.h>
#include <mpfr.h>

#include "numeric/PowerOfTen.h"
#include "support/Bits.h"

namespace simps {
namespace {

using test::Bits;
using test::SameBits;

// The extended value nearest to 10^k, from MPFR's correctly rounded power at
// 64-bit precision (exact integer arithmetic, then one rounding to even).
Extended NearestPowerOfTen(unsigned k) {
    mpfr_t v;
    mpfr_init2(v, 64);
    mpfr_ui_pow_ui(v, 10, k, MPFR_RNDN);
    long double r = mpfr_get_ld(v, MPFR_RNDN);
    mpfr_clear(v);
    return r;
}

TEST(PowerOfTen, EveryTableEntryIsTheNearestExtended) {
    for (int k = 0; k < 32; ++k) EXPECT_TRUE(SameBits(NearestPowerOfTen(k), TableA(k))) << "A[" << k << "]";
    for (int k = 1; k <= 15; ++k) EXPECT_TRUE(SameBits(NearestPowerOfTen(32 * k), TableB(k))) << "B[" << k << "]";
    for (int k = 1; k <= 9; ++k) EXPECT_TRUE(SameBits(NearestPowerOfTen(512 * k), TableC(k))) << "C[" << k << "]";
}

TEST(PowerOfTen, TellingEntries) {
    EXPECT_TRUE(SameBits(Bits(0, 0x4069, 0x9DC5ADA82B70B59E), TableB(1)));
    EXPECT_TRUE(SameBits(Bits(0, 0x7BCA, 0xAE3511626ED559F0), TableC(9)));
    EXPECT_TRUE(SameBits(Bits(0, 0x3FFF, 0x8000000000000000), TableA(0)));
}

volatile long double g_one = 1.0L;

TEST(PowerOfTen, EdgeCases) {
    Extended one = g_one;
    EXPECT_TRUE(SameBits(one, ScaleByPowerOfTen(one, 0)));
    EXPECT_TRUE(SameBits(TableA(30), ScaleByPowerOfTen(one, 30)));
    // 1 / A[30]: one unit below the value nearest to 1e-30.
    EXPECT_TRUE(SameBits(Bits(0, 0x3F9B, 0xA2425FF75E14FC31), ScaleByPowerOfTen(one, -30)));
    // (1 * A[1]) * B[1]: one unit above the value nearest to 1e33.
    EXPECT_TRUE(SameBits(Bits(0, 0x406C, 0xC5371912364CE306), ScaleByPowerOfTen(one, 33)));
    // n = 512: A[0] then C[1], no B factor.
    EXPECT_TRUE(SameBits(Extended(g_one * TableA(0).value() * TableC(1).value()), ScaleByPowerOfTen(one, 512)));
    EXPECT_TRUE(SameBits(TableC(1), ScaleByPowerOfTen(one, 512)));
    // n = 4949: A[21], B[10], C[9] in that order.
    Extended x = Extended(1.5L);
    long double expect = x.value() * TableA(21).value();
    expect *= TableB(10).value();
    expect *= TableC(9).value();
    EXPECT_TRUE(SameBits(expect, ScaleByPowerOfTen(x, 4949)));
    long double down = x.value() / TableA(21).value();
    down /= TableB(10).value();
    down /= TableC(9).value();
    EXPECT_TRUE(SameBits(down, ScaleByPowerOfTen(x, -4949)));
}

TEST(PowerOfTen, NegativeExponentsDivide) {
    // Dividing by 10^3 differs from multiplying by a reciprocal for 1/3-like values.
    volatile long double three = 3.0L;
    Extended x = Extended(1.0L) / Extended(three);
    EXPECT_TRUE(SameBits(x.value() / 1000.0L, ScaleByPowerOfTen(x, -3)));
    // The A step runs even for A[0]: 10^-32 is x / 1 / 1e32.
    EXPECT_TRUE(SameBits((x.value() / 1.0L) / TableB(1).value(), ScaleByPowerOfTen(x, -32)));
}

}  // namespace
}  // namespace simps
