// The arithmetic is correctly rounded extended arithmetic: every operation is
// compared bit for bit with MPFR at 64-bit precision, with the extended exponent
// range and subnormals emulated, on random operands and on targeted ones.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <random>

#include "numeric/Fpu.h"
#include "support/Bits.h"
#include "support/MpfrExtended.h"
#include "support/MpfrRange.h"

namespace simps {
namespace {

using test::Bits;
using test::Describe;

enum class Op { Add, Sub, Mul, Div };

class MpfrExtended {
public:
    MpfrExtended() { mpfr_inits2(64, x_, y_, r_, static_cast<mpfr_ptr>(nullptr)); }
    ~MpfrExtended() { mpfr_clears(x_, y_, r_, static_cast<mpfr_ptr>(nullptr)); }

    // The correctly rounded result, and whether it overflowed.
    Extended Compute(Op op, Extended a, Extended b, bool& overflow) {
        test::SetMpfr(x_, a);
        test::SetMpfr(y_, b);
        mpfr_clear_flags();
        int t = 0;
        switch (op) {
            case Op::Add: t = mpfr_add(r_, x_, y_, MPFR_RNDN); break;
            case Op::Sub: t = mpfr_sub(r_, x_, y_, MPFR_RNDN); break;
            case Op::Mul: t = mpfr_mul(r_, x_, y_, MPFR_RNDN); break;
            case Op::Div: t = mpfr_div(r_, x_, y_, MPFR_RNDN); break;
        }
        t = mpfr_check_range(r_, t, MPFR_RNDN);
        mpfr_subnormalize(r_, t, MPFR_RNDN);
        overflow = mpfr_overflow_p() != 0;
        return test::FromMpfr(r_);
    }

private:
    test::ExtendedRange range_;
    mpfr_t x_, y_, r_;
};

Extended Hardware(Op op, Extended a, Extended b, bool& overflow) {
    ControlWordScope masked(ConversionControlWord);
    Extended r;
    switch (op) {
        case Op::Add: r = a + b; break;
        case Op::Sub: r = a - b; break;
        case Op::Mul: r = a * b; break;
        case Op::Div: r = a / b; break;
    }
    overflow = (fpu::FlagsAfter(r) & fpu::kOverflow) != 0;
    return r;
}

// A finite value with the given biased exponent (0 gives a subnormal or zero).
Extended WithExponent(std::mt19937_64& rng, int biasedExponent) {
    std::uint64_t sig = rng();
    if (biasedExponent == 0)
        sig &= ~(std::uint64_t{1} << 63);
    else
        sig |= std::uint64_t{1} << 63;
    return Bits(static_cast<int>(rng() & 1), static_cast<std::uint16_t>(biasedExponent), sig);
}

int Clamp(int e) { return e < 0 ? 0 : (e > 0x7FFE ? 0x7FFE : e); }

// Operand pairs of five kinds: anywhere in the range; close exponents (rounding
// and cancellation); products and quotients near overflow; near and below the
// normal range; exact ties (odd 33-bit significands whose sum or product needs
// one bit too many).
void MakePair(std::mt19937_64& rng, Op op, int kind, Extended& a, Extended& b) {
    std::uniform_int_distribution<int> anyExp(0, 0x7FFE);
    int ea = anyExp(rng);
    switch (kind) {
        case 0:
            a = WithExponent(rng, ea);
            b = WithExponent(rng, anyExp(rng));
            break;
        case 1: {
            std::uniform_int_distribution<int> near(-70, 70);
            a = WithExponent(rng, ea);
            b = WithExponent(rng, Clamp(ea + near(rng)));
            break;
        }
        case 2: {  // results near the top of the range
            std::uniform_int_distribution<int> half(0x3FFF - 200, 0x3FFF + 200);
            int target = 0x7FFE - 3 + static_cast<int>(rng() % 7);  // around the largest exponent
            ea = Clamp(0x3FFF + (target - 0x3FFF) / 2 + half(rng) - 0x3FFF);
            int eb = op == Op::Div ? Clamp(ea - (target - 0x3FFF)) : Clamp(target - ea + 0x3FFF);
            if (op == Op::Add || op == Op::Sub) ea = eb = 0x7FFE;
            a = WithExponent(rng, ea);
            b = WithExponent(rng, eb);
            break;
        }
        case 3: {  // results near and below the smallest normal value
            std::uniform_int_distribution<int> low(0, 20);
            std::uniform_int_distribution<int> target(-64, 8);  // biased exponent of the result
            if (op == Op::Mul) {
                ea = Clamp(0x3FFF - 100 + static_cast<int>(rng() % 200));
                a = WithExponent(rng, ea);
                b = WithExponent(rng, Clamp(0x3FFF - ea + target(rng)));
            } else if (op == Op::Div) {
                ea = low(rng);
                a = WithExponent(rng, ea);
                b = WithExponent(rng, Clamp(0x3FFF + ea - target(rng)));
            } else {
                a = WithExponent(rng, low(rng) / 8);
                b = WithExponent(rng, low(rng) / 8);
            }
            break;
        }
        default: {  // ties
            std::uint64_t x = (rng() >> 31) | (std::uint64_t{1} << 32) | 1;  // odd, 33 bits
            std::uint64_t y = (rng() >> 31) | (std::uint64_t{1} << 32) | 1;
            if (op == Op::Mul || op == Op::Div) {
                a = Extended::FromUnsigned(x);
                b = Extended::FromUnsigned(y);
                if (op == Op::Div) a = a * b;  // exact product, rounded if it needs 65+ bits
            } else {
                // a has 64 significant bits ending in 1, b is half of its last unit.
                std::uint64_t sig = rng() | (std::uint64_t{1} << 63) | 1;
                a = Bits(0, 0x3FFF + 10, sig);
                b = Bits(static_cast<int>(rng() & 1), 0x3FFF + 10 - 64, std::uint64_t{1} << 63);
            }
            break;
        }
    }
}

class Differential : public ::testing::TestWithParam<Op> {};

TEST_P(Differential, MatchesMpfrBitForBit) {
    const Op op = GetParam();
    MpfrExtended ref;
    std::mt19937_64 rng(0x5E11u + static_cast<unsigned>(op));
    constexpr int kPairs = 100000;
    int failures = 0, overflows = 0, subnormals = 0;
    for (int i = 0; i < kPairs && failures < 10; ++i) {
        Extended a, b;
        MakePair(rng, op, i % 5, a, b);
        if (op == Op::Div && b.biasedExponent() == 0 && b.significand() == 0) continue;
        bool refOverflow = false, hwOverflow = false;
        Extended expected = ref.Compute(op, a, b, refOverflow);
        Extended actual = Hardware(op, a, b, hwOverflow);
        overflows += refOverflow;
        subnormals += expected.biasedExponent() == 0 && expected.significand() != 0;
        if (!expected.identical(actual) || refOverflow != hwOverflow) {
            ++failures;
            ADD_FAILURE() << "op " << static_cast<int>(op) << " a=" << Describe(a) << " b=" << Describe(b)
                          << " expected " << Describe(expected) << (refOverflow ? " (overflow)" : "") << " got "
                          << Describe(actual) << (hwOverflow ? " (overflow)" : "");
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(overflows, 100) << "the overflow cases were reached";
    EXPECT_GT(subnormals, 100) << "the subnormal cases were reached";
}

std::string OpName(const ::testing::TestParamInfo<Op>& info) {
    static const char* const kNames[] = {"Add", "Sub", "Mul", "Div"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ops, Differential, ::testing::Values(Op::Add, Op::Sub, Op::Mul, Op::Div), OpName);

TEST(Arithmetic, TiesGoToEven) {
    // 1 + 2^-64 is halfway between 1 and the next value: stays at 1 (even).
    const Extended one = Bits(0, 0x3FFF, 0x8000000000000000), half = Bits(0, 0x3FBF, 0x8000000000000000),
                   threeHalves = Bits(0, 0x3FC0, 0xC000000000000000);
    EXPECT_TRUE(test::SameBits(one, one + half));
    // 1 + 3 * 2^-64 is halfway between 1 + 2^-63 and 1 + 2^-62: goes to the even 1 + 2^-62.
    EXPECT_TRUE(test::SameBits(Bits(0, 0x3FFF, 0x8000000000000002), one + threeHalves));
}

}  // namespace
}  // namespace simps

namespace simps {
namespace {

// Encodings that no arithmetic produces reach the arithmetic exactly as built
// (no compiler may canonicalise or fold them), and give what the unit gives.
struct SpecialRow {
    const char* name;
    Extended a, b;
    Extended sum;
    std::uint16_t flags;
};

TEST(Arithmetic, SpecialEncodingsAsTheUnitTakesThem) {
    using test::Bits;
    const Extended one = Bits(0, 0x3FFF, 0x8000000000000000);
    const Extended indefinite = Bits(1, 0x7FFF, 0xC000000000000000);  // the unit's default NaN
    const SpecialRow rows[] = {
        {"unnormal + 1", Bits(0, 0x3FFF, 0x4000000000000000), one, indefinite, fpu::kInvalid},
        {"pseudo-denormal + 0", Bits(0, 0, 0x8000000000000000), Bits(0, 0, 0), Bits(0, 0x0001, 0x8000000000000000),
         fpu::kDenormal},
        {"pseudo-infinity + 1", Bits(0, 0x7FFF, 0x0000000000000000), one, indefinite, fpu::kInvalid},
        {"quiet NaN + 1", Bits(0, 0x7FFF, 0xC000000000000001), one, Bits(0, 0x7FFF, 0xC000000000000001), 0},
        {"signalling NaN + 1", Bits(0, 0x7FFF, 0x8000000000000001), one, Bits(0, 0x7FFF, 0xC000000000000001),
         fpu::kInvalid},
        {"infinity - infinity", Bits(0, 0x7FFF, 0x8000000000000000), Bits(1, 0x7FFF, 0x8000000000000000), indefinite,
         fpu::kInvalid},
    };
    for (const SpecialRow& row : rows) {
        ControlWordScope masked(ConversionControlWord);
        const Extended sum = row.a + row.b;
        EXPECT_TRUE(test::SameBits(row.sum, sum)) << row.name;
        EXPECT_EQ(fpu::FlagsAfter(sum), row.flags) << row.name;
    }
    // Bits survive a copy unchanged, whatever they encode.
    const Extended unnormal = Bits(0, 0x3FFF, 0x4000000000000000);
    EXPECT_EQ(unnormal.biasedExponent(), 0x3FFF);
    EXPECT_EQ(unnormal.significand(), 0x4000000000000000u);
}

TEST(Arithmetic, ComparisonsSignalAsTheUnitDoes) {
    using test::Bits;
    const Extended one = Bits(0, 0x3FFF, 0x8000000000000000), two = Bits(0, 0x4000, 0x8000000000000000);
    const Extended quiet = Bits(0, 0x7FFF, 0xC000000000000000);
    ControlWordScope masked(ConversionControlWord);
    EXPECT_TRUE(one < two);
    EXPECT_TRUE(two > one);
    EXPECT_TRUE(one <= one && one >= one && one == one && one != two);
    EXPECT_TRUE(Bits(0, 0, 0) == Bits(1, 0, 0));
    EXPECT_EQ(fpu::Flags(), 0);
    EXPECT_FALSE(quiet == one);
    EXPECT_TRUE(quiet != one);
    EXPECT_EQ(fpu::Flags(), 0) << "equality is quiet on a quiet NaN";
    EXPECT_FALSE(quiet < one);
    EXPECT_EQ(fpu::Flags(), fpu::kInvalid) << "an ordered relation signals";
}

}  // namespace
}  // namespace simps
