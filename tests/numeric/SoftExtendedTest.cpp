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
        // Each pair runs both ways because the expected flags differ: a quiet NaN raises invalid
        // only in the signalling comparison, while the order found is the same.
        for (Op op : {Op::CompareQuiet, Op::CompareSignalling}) {
            Outcome expected = Expected(c, op == Op::CompareSignalling);
            Outcome actual = Soft(op, c.a, c.b);
            EXPECT_TRUE(actual == expected) << Describe(op, c.a, c.b) << "\n  expected " << Show(op, expected)
                                            << "\n  soft     " << Show(op, actual);
        }
    }
}

TEST(SoftExtended, FromIntegerIsExact) {
    // A 64-bit significand holds the magnitude of any 64-bit integer, even 2^63, so nothing is
    // ever rounded. The conversion therefore takes no flags argument, and only the bits are
    // compared.
    for (const IntegerCase& c : kIntegerCases) {
        Bits actual = soft::FromInteger(c.n);
        EXPECT_TRUE(actual.significand == c.expected.significand && actual.signExponent == c.expected.signExponent)
            << c.n << ": expected " << Show(c.expected) << ", got " << Show(actual);
    }
}

TEST(SoftExtended, FlagsAccumulate) {
    // Starting with the denormal flag set catches an operation that assigns to flags instead of
    // adding to them. The results are dropped; only the union of the flags matters.
    std::uint16_t flags = kD;
    // 1 + 2^-64 lies halfway between 1 and its neighbour, so it has to be rounded and raises
    // inexact.
    soft::Add(B(0, 0x3FFF, 0x8000000000000000), B(0, 0x3FBF, 0x8000000000000000), flags);  // inexact
    soft::Div(B(0, 0x3FFF, 0x8000000000000000), B(0, 0, 0), flags);                          // zero divide
    soft::Mul(B(0, 0x3FFF, 0x8000000000000000), B(0, 0x3FFF, 0x8000000000000000), flags);    // exact: nothing
    EXPECT_EQ(flags, kD | kP | kZ);
}

// ---------------------------------------------------------------------------
// On x86-64 the unit is there to compare with, whichever backend Extended uses.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// The x87 unit under control word 0x037F; restores the caller's word and clears the flags afterwards.
class X87 {
public:
    // 0x037F masks all six exceptions and selects 64-bit precision and round to nearest. The masks
    // are essential: the operands provoke every exception, and an unmasked one would trap instead
    // of giving a result.
    X87() {
        asm volatile("fnstcw %0" : "=m"(saved_));
        std::uint16_t word = 0x037F;
        asm volatile("fldcw %0" : : "m"(word));
    }
    // The flags are cleared before the old word returns. If that word unmasks an exception whose
    // flag is still set, a later floating-point instruction would trap.
    ~X87() { asm volatile("fnclex\n\tfldcw %0" : : "m"(saved_)); }
    // A copy would put the caller's word back when it died, leaving the original object running
    // under the wrong control word.
    X87(const X87&) = delete;
    X87& operator=(const X87&) = delete;

    // Performs one operation on the unit and collects its result and flags. Clearing the flags
    // first makes the status word describe this operation alone; loading and storing the 80-bit
    // format raises none, whatever the encoding, short of a stack fault.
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
            // The destination is st(0), which holds a, so this gives a - b; division likewise
            // gives a / b. Loading b first is what puts a on top.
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
                // fucomi raises invalid for signalling NaNs and unsupported encodings, fcomi for
                // quiet NaNs too. Each macro expands to a single asm statement, so the branches
                // need no braces.
                if (op == Op::CompareQuiet)
                    SIMPS_X87_COMPARE("fucomi");
                else
                    SIMPS_X87_COMPARE("fcomi");
                // An unordered result sets the carry, zero and parity flags together, so parity
                // must be tested first, or a NaN would pass for Equal.
                r.order = parity ? Order::Unordered : equal ? Order::Equal : below ? Order::Less : Order::Greater;
                break;
            }
        }
#undef SIMPS_X87_BINARY
#undef SIMPS_X87_COMPARE
        // A comparison stores nothing in rr, so its value stays at the default and only order and
        // flags carry information.
        if (!IsCompare(op)) r.value = Bits{rr.significand, rr.signExponent};
        // The low six bits are the sticky exception flags; the stack-fault bit, summary bit,
        // condition codes and stack top above them are dropped.
        r.flags = static_cast<std::uint16_t>(sw & 0x3F);
        return r;
    }

private:
    // The memory layout fldt and fstpt use: ten bytes, the significand first and then the sign and
    // exponent.
    struct Raw {
        std::uint64_t significand;
        std::uint16_t signExponent;
    };
    std::uint16_t saved_ = 0;
};

// Checks the written tables themselves against the hardware, so that a mistake in an expected
// value is not taken for one in the software arithmetic.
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

// Needs no X87 object around it: fildq is exact for every 64-bit integer and the precision setting
// does not affect it.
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
        // The random shift of 0 to 63 places spreads the values over all bit lengths; without it
        // nearly all would be close to 2^63 in size.
        std::int64_t n = static_cast<std::int64_t>(rng() >> (rng() % 64));
        if (rng() % 2) n = -n;
        ASSERT_EQ(Show(Fild(n)), Show(soft::FromInteger(n))) << n;
    }
}

// Runs `pairs` operand pairs from `seed` through the unit and the soft arithmetic.
void CompareWithUnit(Op op, unsigned seed, std::uint64_t pairs) {
    X87 unit;
    Operands operands(seed);
    int failures = 0;
    std::uint64_t raised[6] = {};
    // Stops after 20 mismatches so that a broken operation does not flood the log.
    for (std::uint64_t i = 0; i < pairs && failures < 20; ++i) {
        Bits a, b;
        operands.Pair(op, i, a, b);
        Outcome expected = unit.Run(op, a, b);
        Outcome actual = Soft(op, a, b);
        // Counts what the unit raised, not the software, so the coverage check below does not
        // depend on the code under test.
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
            // Guards against a comparison that passes because its operands were too tame: each
            // reachable flag must turn up in more than one pair in a thousand.
            EXPECT_GT(raised[f], pairs / 1000) << "flag " << (1 << f) << " was rarely raised";
        }
    }
}

class SoftDifferential : public ::testing::TestWithParam<Op> {};

TEST_P(SoftDifferential, MatchesTheUnitBitForBit) {
    // Adding the operation's number gives each operation its own operand sequence, the same on
    // every run.
    CompareWithUnit(GetParam(), kDifferentialSeed + static_cast<unsigned>(GetParam()), kDifferentialPairs);
}

#if SIMPS_LONG_TESTS
// 2^26 more pairs per operation from other seeds (about two minutes in all).
TEST_P(SoftDifferential, LongSweepMatchesTheUnit) {
    // Four rounds of 2^24 pairs make the 2^26. Rounds start at 1 so that the base seeds are not
    // repeated, and the step of 0x100 leaves room for the operation's number.
    for (unsigned round = 1; round <= 4; ++round)
        CompareWithUnit(GetParam(), kDifferentialSeed + 0x100u * round + static_cast<unsigned>(GetParam()),
                        std::uint64_t{1} << 24);
}
#endif

// Indexed by the enumerator's value, so kOpNames has to stay in the order of Op.
std::string OpName(const ::testing::TestParamInfo<Op>& info) { return kOpNames[static_cast<int>(info.param)]; }

INSTANTIATE_TEST_SUITE_P(Ops, SoftDifferential,
                         ::testing::Values(Op::Add, Op::Sub, Op::Mul, Op::Div, Op::CompareQuiet,
                                           Op::CompareSignalling),
                         OpName);

#endif  // x86-64

}  // namespace
}  // namespace simps
