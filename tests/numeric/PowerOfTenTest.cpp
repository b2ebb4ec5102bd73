// Power-of-ten scaling: every table entry against exact integer arithmetic,
// and the order of the factors.

#include <gtest/gtest.h>
#include <mpfr.h>

#include "numeric/PowerOfTen.h"
#include "numeric/Errors.h"
#include "support/Bits.h"
#include "support/MpfrExtended.h"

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
    const Extended r = test::FromMpfr(v);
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

constexpr Extended kOne = Extended::FromBits(false, 0x3FFF, 0x8000000000000000);

TEST(PowerOfTen, EdgeCases) {
    const Extended one = kOne;
    EXPECT_TRUE(SameBits(one, ScaleByPowerOfTen(one, 0)));
    EXPECT_TRUE(SameBits(TableA(30), ScaleByPowerOfTen(one, 30)));
    // 1 / A[30]: one unit below the value nearest to 1e-30.
    EXPECT_TRUE(SameBits(Bits(0, 0x3F9B, 0xA2425FF75E14FC31), ScaleByPowerOfTen(one, -30)));
    // (1 * A[1]) * B[1]: one unit above the value nearest to 1e33.
    EXPECT_TRUE(SameBits(Bits(0, 0x406C, 0xC5371912364CE306), ScaleByPowerOfTen(one, 33)));
    // n = 512: A[0] then C[1], no B factor.
    EXPECT_TRUE(SameBits(one * TableA(0) * TableC(1), ScaleByPowerOfTen(one, 512)));
    EXPECT_TRUE(SameBits(TableC(1), ScaleByPowerOfTen(one, 512)));
    // n = 4949: A[21], B[10], C[9] in that order.
    const Extended x = Bits(0, 0x3FFF, 0xC000000000000000);  // 1.5
    EXPECT_TRUE(SameBits(x * TableA(21) * TableB(10) * TableC(9), ScaleByPowerOfTen(x, 4949)));
    EXPECT_TRUE(SameBits(x / TableA(21) / TableB(10) / TableC(9), ScaleByPowerOfTen(x, -4949)));
}

TEST(PowerOfTen, NegativeExponentsDivide) {
    // Dividing by 10^3 differs from multiplying by a reciprocal for 1/3-like values.
    const Extended x = kOne / Extended::FromInteger(3);
    EXPECT_TRUE(SameBits(x / Extended::FromInteger(1000), ScaleByPowerOfTen(x, -3)));
    // The A step runs even for A[0]: 10^-32 is x / 1 / 1e32.
    EXPECT_TRUE(SameBits((x / kOne) / TableB(1), ScaleByPowerOfTen(x, -32)));
}

// The tables are constant data: a conversion that runs while the program's
// static objects are still being built already scales correctly.
const Extended g_builtEarly = ScaleByPowerOfTen(kOne, 4900);

TEST(PowerOfTen, TablesAreReadyForStaticInitializers) {
    // 4900 = 9 * 512 + 9 * 32 + 4
    EXPECT_TRUE(SameBits(kOne * TableA(4) * TableB(9) * TableC(9), g_builtEarly));
    EXPECT_EQ(g_builtEarly.biasedExponent(), 0x3FFF + 16277) << test::Describe(g_builtEarly);
}

TEST(PowerOfTen, IndexOutsideTheTablesIsARangeError) {
    for (std::int32_t n : {5120, -5120, 5200, -70000, INT32_MIN}) {
        try {
            ScaleByPowerOfTen(kOne, n);
            ADD_FAILURE() << "no error for n = " << n;
        } catch (const ERangeError& e) {
            EXPECT_EQ(e.Message(), "Range check error");
        }
    }
    EXPECT_THROW(TableA(32), ERangeError);
    EXPECT_THROW(TableA(-1), ERangeError);
    EXPECT_THROW(TableB(0), ERangeError);
    EXPECT_THROW(TableB(16), ERangeError);
    EXPECT_THROW(TableC(0), ERangeError);
    EXPECT_THROW(TableC(10), ERangeError);
    EXPECT_NO_THROW(ScaleByPowerOfTen(kOne, 5119));
    EXPECT_NO_THROW(ScaleByPowerOfTen(kOne, -5119));
}

}  // namespace
}  // namespace simps
