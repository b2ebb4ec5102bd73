// The software extended arithmetic against the x87 unit: result bits and the six
// sticky flags, for every encoding. Hand-picked cases with their bits written down
// run everywhere; where the unit exists, over a million operand pairs per operation
// are compared with it directly.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "numeric/SoftExtended.h"
#include "support/SoftExtendedCases.h"

namespace simps {
namespace {

using namespace soft_test;
using soft::Bits;
using soft::Order;

TEST(SoftExtended, HandPickedArithmeticPerEncodingClass) {
    for (const Case& c : kCases) {
        Outcome actual = Soft(c.op, c.a, c.b);
        EXPECT_TRUE(actual == Expected(c)) << Describe(c.op, c.a, c.b) << "\n  expected " << Show(c.op, Expected(c))
                                           << "\n  soft     " << Show(c.op, actual);
    }
}

TEST(SoftExtended, HandPickedComparisons) {
    for (const CompareCase& c : kCompareCases) {
        for (Op op : {Op::CompareQuiet, Op::CompareSignalling}) {
            Outcome expected = Expected(c, op == Op::CompareSignalling);
            Outcome actual = Soft(op, c.a, c.b);
            EXPECT_TRUE(actual == expected) << Describe(op, c.a, c.b) << "\n  expected " << Show(op, expected)
                                            << "\n  soft     " << Show(op, actual);
        }
    }
}

TEST(SoftExtended, FromIntegerIsExact) {
    for (const IntegerCase& c : kIntegerCases) {
        Bits actual = soft::FromInteger(c.n);
        EXPECT_TRUE(actual.significand == c.expected.significand && actual.signExponent == c.expected.signExponent)
            << c.n << ": expected " << Show(c.expected) << ", got " << Show(actual);
    }
}

TEST(SoftExtended, FlagsAccumulate) {
    std::uint16_t flags = kD;
    soft::Add(B(0, 0x3FFF, 0x8000000000000000), B(0, 0x3FBF, 0x8000000000000000), flags);  // inexact
    soft::Div(B(0, 0x3FFF, 0x8000000000000000), B(0, 0, 0), flags);                          // zero divide
    soft::Mul(B(0, 0x3FFF, 0x8000000000000000), B(0, 0x3FFF, 0x8000000000000000), flags);    // exact: nothing
    EXPECT_EQ(flags, kD | kP | kZ);
}

// ---------------------------------------------------------------------------
#if SIMPS_EXTENDED_X87

// The x87 unit under control word 0x037F; restores the caller's word and clears the flags afterwards.
class X87 {
public:
    X87() {
        asm volatile("fnstcw %0" : "=m"(saved_));
        std::uint16_t word = 0x037F;
        asm volatile("fldcw %0" : : "m"(word));
    }
    ~X87() { asm volatile("fnclex\n\tfldcw %0" : : "m"(saved_)); }
    X87(const X87&) = delete;
    X87& operator=(const X87&) = delete;

    Outcome Run(Op op, Bits a, Bits b) const {
        Raw ra{a.significand, a.signExponent}, rb{b.significand, b.signExponent}, rr{};
        Outcome r;
        std::uint16_t sw = 0;
        // st(0) = a, st(1) = b; the result replaces st(0).
#define SIMPS_X87_BINARY(insn)                                                        \
    asm volatile("fnclex\n\tfldt %[b]\n\tfldt %[a]\n\t" insn                         \
                 " %%st(1), %%st\n\tfstpt %[r]\n\tfstp %%st(0)\n\tfnstsw %[sw]"      \
                 : [r] "=m"(rr), [sw] "=am"(sw)                                       \
                 : [a] "m"(ra), [b] "m"(rb)                                           \
                 : "st", "st(1)", "memory")
        switch (op) {
            case Op::Add: SIMPS_X87_BINARY("fadd"); break;
            case Op::Sub: SIMPS_X87_BINARY("fsub"); break;
            case Op::Mul: SIMPS_X87_BINARY("fmul"); break;
            case Op::Div: SIMPS_X87_BINARY("fdiv"); break;
            case Op::CompareQuiet:
            case Op::CompareSignalling: {
                unsigned char below = 0, equal = 0, parity = 0;
#define SIMPS_X87_COMPARE(insn)                                                                 \
    asm volatile("fnclex\n\tfldt %[b]\n\tfldt %[a]\n\t" insn                                    \
                 " %%st(1), %%st\n\tsetb %[below]\n\tsete %[equal]\n\tsetp %[parity]\n\t"       \
                 "fstp %%st(0)\n\tfstp %%st(0)\n\tfnstsw %[sw]"                                 \
                 : [below] "=q"(below), [equal] "=q"(equal), [parity] "=q"(parity), [sw] "=am"(sw) \
                 : [a] "m"(ra), [b] "m"(rb)                                                     \
                 : "st", "st(1)", "cc", "memory")
                if (op == Op::CompareQuiet)
                    SIMPS_X87_COMPARE("fucomi");
                else
                    SIMPS_X87_COMPARE("fcomi");
                r.order = parity ? Order::Unordered : equal ? Order::Equal : below ? Order::Less : Order::Greater;
                break;
            }
        }
#undef SIMPS_X87_BINARY
#undef SIMPS_X87_COMPARE
        if (!IsCompare(op)) r.value = Bits{rr.significand, rr.signExponent};
        r.flags = static_cast<std::uint16_t>(sw & 0x3F);
        return r;
    }

private:
    struct Raw {
        std::uint64_t significand;
        std::uint16_t signExponent;
    };
    std::uint16_t saved_ = 0;
};

TEST(SoftExtendedOnX87, HandPickedCasesAreTheUnitsOwn) {
    X87 unit;
    for (const Case& c : kCases) {
        Outcome actual = unit.Run(c.op, c.a, c.b);
        EXPECT_TRUE(actual == Expected(c)) << Describe(c.op, c.a, c.b) << "\n  written " << Show(c.op, Expected(c))
                                           << "\n  unit    " << Show(c.op, actual);
    }
    for (const CompareCase& c : kCompareCases) {
        for (Op op : {Op::CompareQuiet, Op::CompareSignalling}) {
            Outcome actual = unit.Run(op, c.a, c.b);
            EXPECT_TRUE(actual == Expected(c, op == Op::CompareSignalling))
                << Describe(op, c.a, c.b) << "\n  unit " << Show(op, actual);
        }
    }
}

Bits Fild(std::int64_t n) {
    struct {
        std::uint64_t significand;
        std::uint16_t signExponent;
    } r{};
    asm volatile("fildq %[n]\n\tfstpt %[r]" : [r] "=m"(r) : [n] "m"(n) : "st", "memory");
    return {r.significand, r.signExponent};
}

TEST(SoftExtendedOnX87, FromIntegerMatchesFild) {
    std::mt19937_64 rng(0x50F7'F11D);
    for (const IntegerCase& c : kIntegerCases) {
        EXPECT_EQ(Show(Fild(c.n)), Show(c.expected)) << c.n;
    }
    for (int i = 0; i < 100000; ++i) {
        std::int64_t n = static_cast<std::int64_t>(rng() >> (rng() % 64));
        if (rng() % 2) n = -n;
        ASSERT_EQ(Show(Fild(n)), Show(soft::FromInteger(n))) << n;
    }
}

// ---------------------------------------------------------------------------
// Operand pairs: half random 80-bit patterns over every encoding class, half
// chosen where rounding, cancellation and the range limits are hard.

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

class Operands {
public:
    explicit Operands(std::uint64_t seed) : rng_(seed) {}

    void Pair(Op op, std::uint64_t index, Bits& a, Bits& b) {
        if (index % 2 == 0) {
            a = AnyEncoding();
            b = AnyEncoding();
        } else {
            Chosen(op, a, b);
        }
    }

private:
    std::uint64_t Next() { return rng_(); }
    int Sign() { return static_cast<int>(Next() & 1); }
    int Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }

    // Random significand bits, or few set bits, or long runs of ones: the shapes
    // that reach carries, ties and sticky bits.
    std::uint64_t Significand() {
        switch (Next() % 4) {
            case 0: {
                std::uint64_t s = 0;
                for (int n = Between(1, 3); n > 0; --n) s |= std::uint64_t{1} << (Next() % 64);
                return s;
            }
            case 1: {
                int from = Between(0, 63), to = Between(from, 63);
                std::uint64_t run = (to - from == 63) ? ~std::uint64_t{0} : ((std::uint64_t{1} << (to - from + 1)) - 1);
                return (run << from) ^ (Next() % 16 == 0 ? std::uint64_t{1} << (Next() % 64) : 0);
            }
            default: return Next();
        }
    }
    Bits Normal(int exp) { return B(Sign(), static_cast<std::uint16_t>(exp), Significand() | kIntegerBit); }

    Bits AnyEncoding() {
        switch (Next() % 16) {
            case 0: return B(Sign(), 0, 0);                                         // zero
            case 1: return B(Sign(), 0, Significand() & ~kIntegerBit);              // denormal
            case 2: return B(Sign(), 0, Significand() | kIntegerBit);               // pseudo-denormal
            case 3: return Normal(Between(1, 0x7FFE));
            case 4: return Normal(Between(1, 70));                                  // low normals
            case 5: return Normal(Between(0x7FFE - 70, 0x7FFE));                    // high normals
            case 6: return Normal(Between(0x3FFF - 80, 0x3FFF + 80));               // ordinary magnitudes
            case 7: return B(Sign(), 0x7FFF, kIntegerBit);                          // infinity
            case 8: return B(Sign(), 0x7FFF, Significand() | kIntegerBit | (kIntegerBit >> 1));  // quiet NaN
            case 9: {                                                               // signalling NaN
                std::uint64_t s = (Significand() | kIntegerBit) & ~(kIntegerBit >> 1);
                return B(Sign(), 0x7FFF, s == kIntegerBit ? s | 1 : s);
            }
            case 10: return B(1, 0x7FFF, 0xC000000000000000);                      // real indefinite
            case 11: return B(Sign(), static_cast<std::uint16_t>(Between(1, 0x7FFE)), Significand() & ~kIntegerBit);  // unnormal
            case 12: return B(Sign(), 0x7FFF, Next() % 4 == 0 ? 0 : Significand() & ~kIntegerBit);  // pseudo-inf/NaN
            default: return Bits{Next(), static_cast<std::uint16_t>(Next())};        // any bits
        }
    }

    // A finite operand with the given biased exponent (clamped; 0 gives a denormal).
    Bits Finite(int exp) {
        if (exp <= 0) return B(Sign(), 0, Significand() & ~kIntegerBit);
        return Normal(exp > 0x7FFE ? 0x7FFE : exp);
    }

    void Chosen(Op op, Bits& a, Bits& b) {
        const bool additive = op == Op::Add || op == Op::Sub || IsCompare(op);
        switch (Next() % 7) {
            case 0: {  // near each other: cancellation, equal values, neighbours
                a = Finite(Between(0, 0x7FFE));
                int exp = a.signExponent & 0x7FFF;
                b = Finite(exp + Between(-3, 3) + (Next() % 4 == 0 ? Between(-70, 70) : 0));
                if (Next() % 2) b.significand = a.significand + static_cast<std::uint64_t>(Between(-4, 4));
                if (Next() % 4 == 0) b.signExponent = static_cast<std::uint16_t>(a.signExponent ^ (Sign() << 15));
                break;
            }
            case 1: {  // results near overflow
                if (additive) {  // mostly magnitudes that add up
                    a = Finite(0x7FFE - Between(0, 2));
                    b = Finite(0x7FFE - (Next() % 2 ? Between(0, 2) : Between(60, 70)));
                    if (Next() % 4 == 0) a.significand = ~std::uint64_t{0};
                    int sign = (a.signExponent >> 15) ^ (op == Op::Sub ? 1 : 0) ^ (Next() % 4 == 0 ? 1 : 0);
                    b.signExponent = static_cast<std::uint16_t>((b.signExponent & 0x7FFF) | (sign << 15));
                } else {
                    int exp = Between(0x3FFF, 0x7FFE);
                    a = Finite(exp);
                    int target = 0x7FFE + Between(-2, 1);
                    b = Finite(op == Op::Mul ? target - exp + 0x3FFF : exp - target + 0x3FFF);
                }
                break;
            }
            case 2: {  // results near and below the normal range
                if (additive) {
                    a = Finite(Between(0, 3));
                    b = Finite(Between(0, 70));
                } else {
                    int exp = Between(1, 0x3FFF + 70);
                    a = Finite(exp);
                    int target = Between(-70, 3);
                    b = Finite(op == Op::Mul ? target - exp + 0x3FFF : exp - target + 0x3FFF);
                }
                break;
            }
            case 3:  // among denormals and pseudo-denormals
                a = B(Sign(), 0, Significand() & (Next() % 4 ? ~kIntegerBit : ~std::uint64_t{0}));
                b = B(Sign(), 0, Significand() & (Next() % 4 ? ~kIntegerBit : ~std::uint64_t{0}));
                if (Next() % 2) b = Finite(Between(1, 0x3FFF + 70));
                if (Next() % 2) std::swap(a, b);
                break;
            case 4: {  // exact ties at rounding
                if (additive) {  // a ends in 1 or 0, b is half its last unit (or an odd multiple of it)
                    int exp = Between(1, 0x7FFE);
                    a = B(Sign(), static_cast<std::uint16_t>(exp), Next() | kIntegerBit);
                    int shift = Between(64, 66);
                    b = Finite(exp - shift);
                    b.significand = kIntegerBit | (Next() % 2 ? 0 : (Next() >> 40) << 1 | kIntegerBit >> 1);
                    if (exp - shift <= 0) b = B(Sign(), 0, std::uint64_t{1} << (63 + exp - shift > 0 ? 63 + exp - shift : 0));
                } else if (op == Op::Mul && Next() % 2) {
                    // Products just below the smallest normal: 2^127 - 2^63 + less than 2^62.
                    using U128 = unsigned __int128;
                    const U128 low = (U128{1} << 127) - (U128{1} << 63) + 1;
                    std::uint64_t x = Next() | kIntegerBit, y = static_cast<std::uint64_t>((low + x - 1) / x);
                    a = B(Sign(), 1, x);
                    b = B(Sign(), static_cast<std::uint16_t>(0x3FFE + Between(-1, 1)), y);
                } else if (op == Op::Mul) {  // odd 33-bit significands: 65- or 66-bit products
                    std::uint64_t x = (Next() >> 31) | (std::uint64_t{1} << 32) | 1;
                    std::uint64_t y = (Next() >> 31) | (std::uint64_t{1} << 32) | 1;
                    int exp = Between(0x3FFF - 8, 0x3FFF + 8);
                    a = B(Sign(), static_cast<std::uint16_t>(exp), x << 31);
                    b = B(Sign(), static_cast<std::uint16_t>(Next() % 2 ? 0x3FFF : Between(0x3FFF - exp - 66, 0x3FFF - exp)), y << 31);
                } else {  // power-of-two divisor taking the quotient into the denormals
                    a = Finite(Between(1, 80));
                    b = B(Sign(), static_cast<std::uint16_t>(Between(0x3FFF, 0x3FFF + 80)), kIntegerBit);
                }
                break;
            }
            case 5: {  // specials against each other: NaNs of one significand, either sign or kind
                a = AnyEncoding();
                b = Next() % 2 ? a : AnyEncoding();
                if (Next() % 2) b.signExponent ^= 0x8000;
                if (Next() % 2) b.significand ^= kIntegerBit >> 1;
                if (Next() % 4 == 0) b.significand ^= 1;
                break;
            }
            default:  // specials against ordinary values
                a = AnyEncoding();
                b = Finite(Next() % 2 ? Between(0x3FFF - 4, 0x3FFF + 4) : Between(0, 3));
                if (Next() % 2) std::swap(a, b);
                break;
        }
    }

    std::mt19937_64 rng_;
};

class SoftDifferential : public ::testing::TestWithParam<Op> {};

TEST_P(SoftDifferential, MatchesTheUnitBitForBit) {
    const Op op = GetParam();
    X87 unit;
    Operands operands(0x50F7'0000u + static_cast<unsigned>(op));
    constexpr std::uint64_t kPairs = 1 << 20;
    int failures = 0;
    std::uint64_t raised[6] = {};
    for (std::uint64_t i = 0; i < kPairs && failures < 20; ++i) {
        Bits a, b;
        operands.Pair(op, i, a, b);
        Outcome expected = unit.Run(op, a, b);
        Outcome actual = Soft(op, a, b);
        for (int f = 0; f < 6; ++f) raised[f] += (expected.flags >> f) & 1;
        if (!(expected == actual)) {
            ++failures;
            ADD_FAILURE() << Describe(op, a, b) << "\n  unit " << Show(op, expected) << "\n  soft " << Show(op, actual);
        }
    }
    EXPECT_EQ(failures, 0);
    // Every flag the operation can raise was reached many times.
    // A sum below the normal range is always exact, so it never underflows.
    const std::uint16_t reachable = op == Op::Div ? 0x3F : op == Op::Mul ? 0x3B : IsCompare(op) ? 0x03 : 0x2B;
    for (int f = 0; f < 6; ++f) {
        if ((reachable >> f) & 1) {
            EXPECT_GT(raised[f], 1000u) << "flag " << (1 << f) << " was rarely raised";
        }
    }
}

std::string OpName(const ::testing::TestParamInfo<Op>& info) { return kOpNames[static_cast<int>(info.param)]; }

INSTANTIATE_TEST_SUITE_P(Ops, SoftDifferential,
                         ::testing::Values(Op::Add, Op::Sub, Op::Mul, Op::Div, Op::CompareQuiet,
                                           Op::CompareSignalling),
                         OpName);

#endif  // SIMPS_EXTENDED_X87

}  // namespace
}  // namespace simps
