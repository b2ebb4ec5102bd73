// The floating-point environment: fault detection, the fault table, the reset.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "numeric/Errors.h"
#include "numeric/Fpu.h"
#include "support/Bits.h"

namespace simps {
namespace {

using test::Bits;

// Operands live in memory so the compiler cannot fold the operations.
struct Operands {
    // Row i holds operand i: word 0 is the significand, word 1 the sign bit and 15-bit exponent in
    // its low 16 bits. kMinusZero, for example, is stored as 0 and 0x8000.
    volatile std::uint64_t bits[3][2];
    Operands(Extended a, Extended b, Extended c) {
        const Extended v[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            bits[i][0] = v[i].significand();
            bits[i][1] = v[i].signExponent();
        }
    }
    // Each call loads the words again and rebuilds the value, so the arithmetic that uses it runs
    // inside the checked stretch and raises its flags there.
    Extended Get(int i) const {
        const std::uint16_t top = static_cast<std::uint16_t>(bits[i][1]);
        return Extended::FromBits((top & 0x8000u) != 0, top, bits[i][0]);
    }
};

// The significand's top bit is the explicit integer bit and exponent 0x3FFF stands for 2^0. So
// kSeven is 1.75 (0xE000...) times 2^2 (0x4001), and kThree is 1.5 times 2^1.
const Extended kZero = Bits(0, 0, 0), kMinusZero = Bits(1, 0, 0);
const Extended kOne = Bits(0, 0x3FFF, 0x8000000000000000), kTwo = Bits(0, 0x4000, 0x8000000000000000);
const Extended kThree = Bits(0, 0x4000, 0xC000000000000000), kFour = Bits(0, 0x4001, 0x8000000000000000);
const Extended kSeven = Bits(0, 0x4001, 0xE000000000000000), kEight = Bits(0, 0x4002, 0x8000000000000000);
// The greatest finite value, just below 2^16384: doubling it is enough to overflow.
const Extended kLargest = Bits(0, 0x7FFE, 0xFFFFFFFFFFFFFFFF);
const Extended kSmallestNormal = Bits(0, 0x0001, 0x8000000000000000);
// Exponent 0 has the same scale as exponent 1, so moving the lone bit two places down from bit 63
// divides 2^-16382 by four, giving 2^-16384.
const Extended kQuarterSmallestNormal = Bits(0, 0, 0x2000000000000000);  // subnormal
const Extended kEighthSmallestNormal = Bits(0, 0, 0x1000000000000000);   // subnormal
// Both this and 2^3300 are normal values, so only their quotient, 2^-16600, leaves the range; the
// smallest subnormal is 2^-16445.
const Extended kTwoToMinus13300 = Bits(0, 0x3FFF - 13300, 0x8000000000000000);
const Extended kTwoTo3300 = Bits(0, 0x3FFF + 3300, 0x8000000000000000);

// A two-step calculation: r1 = a * b, then r2 = r1 / c, checked as one stretch.
Extended TwoSteps(const Operands& o) {
    // The first callable does the plain calculation. The second repeats it with a CheckStep after
    // each operation, to find the one that faulted. Both must do the same operations in the same
    // order, or the error reported would not belong to the calculation that ran.
    return RunChecked(
        [&] {
            Extended r1 = o.Get(0) * o.Get(1);
            return r1 / o.Get(2);
        },
        [&] {
            Extended r1 = o.Get(0) * o.Get(1);
            // The check has to come before the division: once r2 is computed, a fault from the
            // product could no longer be told from one of the quotient.
            CheckStep(r1);
            Extended r2 = r1 / o.Get(2);
            CheckStep(r2);
        });
}

// The handler would also accept a class derived from E, so the typeid comparison pins the exact
// class. An error outside E's family leaves the function and fails the calling test as an
// unexpected exception.
template <class E>
void ExpectError(const Operands& o, const char* message) {
    try {
        TwoSteps(o);
        FAIL() << "no error";
    } catch (const E& e) {
        EXPECT_EQ(e.Message(), message);
        EXPECT_EQ(typeid(e), typeid(E));
    }
}

#if SIMPS_EXTENDED_X87
// The x87 environment as fnstenv stores it (32-bit protected-mode layout).
struct FpuEnvironment {
    // Each 16-bit register is stored in a 32-bit slot, hence the padding. With the four words of
    // instruction and operand pointers the block is 28 bytes, which fnstenv writes in full.
    std::uint16_t controlWord, pad0, statusWord, pad1, tagWord, pad2;
    std::uint32_t rest[4];
};

FpuEnvironment UnitEnvironment() {
    FpuEnvironment env;
    // fnstenv masks all exceptions once it has stored the environment. Loading the same block back
    // at once undoes that, so looking at the unit does not change the state under test.
    asm volatile("fnstenv %0\n\tfldenv %0" : "=m"(env) : : "memory");
    return env;
}
#endif

TEST(Fpu, ResetGivesStandardState) {
    // No scope object here: the control word and the overflow flag are both left disturbed on
    // purpose, so that ResetFpu has something to undo.
    fpu::LoadControlWord(ConversionControlWord);
    const Extended r = Operands(kLargest, kLargest, kOne).Get(0) * kLargest;  // overflow, masked
    EXPECT_NE(fpu::FlagsAfter(r) & fpu::kOverflow, 0);
    ResetFpu();
#if SIMPS_EXTENDED_X87
    const FpuEnvironment env = UnitEnvironment();
    // The tag word has two bits for each of the eight registers, and 11 means empty.
    EXPECT_EQ(env.tagWord, 0xFFFF) << "all registers empty";
    // The mask comes to 0x07FF: the exception flags, stack fault, summary bit and condition codes
    // C0 to C2. It leaves out bits 11 to 13, the stack top, which says nothing about flags.
    EXPECT_EQ(env.statusWord & 0x3FFF & ~0x3800, 0) << "flags clear";
    // Bits 8 and 9 select the precision, bits 10 and 11 the rounding: 11 is a 64-bit significand,
    // 00 is round to nearest.
    EXPECT_EQ(env.controlWord & 0x0F00, 0x0300) << "64-bit precision, round to nearest";
#endif
    EXPECT_EQ(fpu::ControlWord(), StandardControlWord);
    EXPECT_EQ(fpu::Flags(), 0);
}

TEST(Fpu, FaultMaskFollowsControlWord) {
    // Denormal, underflow and inexact are absent from the mask, which is why calculations that
    // raise only those end without an error.
    EXPECT_EQ(fpu::FaultMask(), fpu::kInvalid | fpu::kZeroDivide | fpu::kOverflow | fpu::kStackFault);
    {
        // The mask is derived from the control word in force at the call, so it drops to 0 inside
        // the scope and is back once the scope has restored the word.
        ControlWordScope scope(ConversionControlWord);
        EXPECT_EQ(fpu::FaultMask(), 0);
    }
    EXPECT_EQ(fpu::ControlWord(), StandardControlWord);
}

TEST(Fpu, FaultsOfACalculation) {
    ExpectError<EZeroDivide>({kOne, kOne, kZero}, "Floating point division by zero");
    ExpectError<EZeroDivide>({kOne, kOne, kMinusZero}, "Floating point division by zero");
    // The product is 0, so the second step is 0 / 0. That is an invalid operation and not a
    // division by zero, although the divisor is the same as in the first case.
    ExpectError<EInvalidOp>({kZero, kOne, kZero}, "Invalid floating point operation");
    ExpectError<EOverflow>({kLargest, kTwo, kOne}, "Floating point overflow");
    // 1 / 2^-16384 is 2^16384, just past the largest finite value. The denormal flag raised by the
    // divisor is no fault, so overflow is what gets reported.
    ExpectError<EOverflow>({kOne, kOne, kQuarterSmallestNormal}, "Floating point overflow");
}

TEST(Fpu, FirstFaultWins) {
    // a*b overflows; the later division by zero would be a different error.
    ExpectError<EOverflow>({kLargest, kFour, kZero}, "Floating point overflow");
    // 0 * inf would be invalid, but the first fault is the overflow.
    ExpectError<EOverflow>({kLargest, kLargest, kZero}, "Floating point overflow");
}

TEST(Fpu, UnderflowDenormalAndInexactAreSilent) {
    // 2^-13300 / 2^3300 is far below the smallest subnormal: zero, no error.
    Operands o{kTwoToMinus13300, kOne, kTwoTo3300};
    EXPECT_TRUE(test::SameBits(Bits(0, 0, 0), TwoSteps(o)));
    // 2^-16382 / 8 is 2^-16385, which is exact: the significand's bit moves from 63 to 60 and the
    // exponent field becomes 0.
    Operands sub{kSmallestNormal, kOne, kEight};  // subnormal result
    EXPECT_TRUE(test::SameBits(Bits(0, 0, 0x1000000000000000), TwoSteps(sub)));
    // The product 3/8 of the smallest normal is exact, but dividing it by 7 is not. Only the
    // absence of an error is checked, not the bits.
    Operands den{kEighthSmallestNormal, kThree, kSeven};  // denormal operand, inexact result
    EXPECT_NO_THROW(TwoSteps(den));
}

TEST(Fpu, AfterAFaultTheUnitIsClean) {
    Operands good{kTwo, kThree, kSeven};
    // 2 * 3 / 7 is inexact, so its last bits depend on precision and rounding. Repeating it after
    // each error shows whether the unit still calculates as it did before the fault.
    Extended fresh = TwoSteps(good);
    ExpectError<EOverflow>({kLargest, kTwo, kOne}, "Floating point overflow");
    EXPECT_EQ(fpu::Flags(), 0);
    EXPECT_EQ(fpu::ControlWord(), StandardControlWord);
    EXPECT_TRUE(test::SameBits(fresh, TwoSteps(good)));
    // 0 * 0 is a valid 0; the fault comes from the 0 / 0 that follows.
    ExpectError<EInvalidOp>({kZero, kZero, kZero}, "Invalid floating point operation");
    EXPECT_TRUE(test::SameBits(fresh, TwoSteps(good)));
}

// One row of the table: a fault code with the class name and the full message its error must
// carry.
struct FaultRow {
    std::uint32_t code;
    const char* className;
    const char* message;
};

class FaultTable : public ::testing::TestWithParam<FaultRow> {};

TEST_P(FaultTable, MapsCodeToClassAndMessage) {
    FaultRecord fault;
    fault.code = GetParam().code;
    // The address and parameters are set for every row, but only the access violation's message
    // shows them: parameter 0 equal to 1 reads as "Write", parameter 1 is the address written to.
    fault.address = 0x00401A2B;
    fault.parameterCount = 2;
    fault.parameters[0] = 1;
    fault.parameters[1] = 0xDEAD;
    auto e = ErrorFromFault(fault);
    EXPECT_STREQ(e->ClassName(), GetParam().className);
    EXPECT_EQ(e->Message(), GetParam().message);
}

// Several codes may share a class, as the first three do. The floating and integer faults stay
// apart: EZeroDivide against EDivByZero, EOverflow against EIntOverflow. Codes without a row of
// their own, even 0, become EExternalException with the code in uppercase hexadecimal and no
// leading zeros.
INSTANTIATE_TEST_SUITE_P(
    AllRows, FaultTable,
    ::testing::Values(
        FaultRow{0xC0000090, "EInvalidOp", "Invalid floating point operation"},
        FaultRow{0xC0000092, "EInvalidOp", "Invalid floating point operation"},
        FaultRow{0xC000008F, "EInvalidOp", "Invalid floating point operation"},
        FaultRow{0xC000008E, "EZeroDivide", "Floating point division by zero"},
        FaultRow{0xC0000091, "EOverflow", "Floating point overflow"},
        FaultRow{0xC0000093, "EUnderflow", "Floating point underflow"},
        FaultRow{0xC000008D, "EUnderflow", "Floating point underflow"},
        FaultRow{0xC0000094, "EDivByZero", "Division by zero"},
        FaultRow{0xC000008C, "ERangeError", "Range check error"},
        FaultRow{0xC0000095, "EIntOverflow", "Integer overflow"},
        FaultRow{0xC0000005, "EAccessViolation", "Access violation at address 00401A2B. Write of address 0000DEAD"},
        FaultRow{0xC0000096, "EPrivilege", "Privileged instruction"},
        FaultRow{0xC000013A, "EControlC", "Control-C hit"},
        FaultRow{0xC00000FD, "EStackOverflow", "Stack overflow"},
        FaultRow{0xE0000001, "EExternalException", "External exception E0000001"},
        FaultRow{0x0000ABC, "EExternalException", "External exception ABC"},
        FaultRow{0, "EExternalException", "External exception 0"}));

// Parameter 0 equal to 0 selects "Read". Addresses are padded to eight digits, so 0x12 appears as
// 00000012.
TEST(FaultTableExtra, AccessViolationOnRead) {
    FaultRecord fault;
    fault.code = kStatusAccessViolation;
    fault.address = 0x12;
    fault.parameters[0] = 0;
    fault.parameters[1] = 0xFFFFFFFF;
    EXPECT_EQ(ErrorFromFault(fault)->Message(), "Access violation at address 00000012. Read of address FFFFFFFF");
}

TEST(FaultTableExtra, ErrorsAreCaughtByFamilyAndRaisedAsTheirClass) {
    FaultRecord fault;
    fault.code = kStatusFloatDivideByZero;
    auto e = ErrorFromFault(fault);
    // Raise must throw the object's own class, not the type of the pointer it is called through;
    // otherwise the EZeroDivide handler below would not match. It can be called repeatedly on one
    // error.
    EXPECT_THROW(e->Raise(), EMathError);
    EXPECT_THROW(e->Raise(), EZeroDivide);
    // 0xC0000001 falls to the external class, whose error keeps the fault record, so a handler can
    // still read the original code.
    fault.code = 0xC0000001;
    auto ext = ErrorFromFault(fault);
    try {
        ext->Raise();
    } catch (const EExternalException& x) {
        EXPECT_EQ(x.Fault().code, 0xC0000001u);
    }
}

TEST(Messages, FormatNeverReadsArgumentsAsDirectives) {
    EXPECT_EQ(*FormatMessage("'%s' x", {std::string_view("%s%p%x%n'\"")}), "'%s%p%x%n'\"' x");
    EXPECT_EQ(ConvertErrorFor("50%").Message(), "'50%' is not a valid floating point value");
    // The fixed text around the input is 38 characters. 4058 + 38 is exactly the limit of 4096 and
    // passes; one more digit makes 4097, and the whole message is replaced.
    EXPECT_EQ(ConvertErrorFor(std::string(4058, '9')).Message().size(), 4096u);
    EXPECT_EQ(ConvertErrorFor(std::string(4059, '9')).Message(), "Format result longer than 4096 characters");
}

TEST(Messages, OutOfMemoryIsPrebuilt) {
    InstallFaultMapping();
    const EOutOfMemory& a = OutOfMemoryError();
    // The same address both times: the error is one shared object, so reporting exhausted memory
    // does not build a new one.
    EXPECT_EQ(&a, &OutOfMemoryError());
    EXPECT_EQ(a.Message(), "Out of memory");
    EXPECT_STREQ(a.ClassName(), "EOutOfMemory");
}

}  // namespace
}  // namespace simps

namespace simps {
namespace {

// A FlagBatch gives the operators' bits, and once it ends the thread has the
// flags the operators would have raised, added to those it had before.
TEST(FlagBatch, GivesTheOperatorsBitsAndFlags) {
    enum Op { kAdd, kSub, kMul, kDiv };
    struct Case {
        Op op;
        Extended a, b;
    };
    // 1/3 rounded to 64 bits: an endless 1010... pattern, with the last digit rounded up from A to
    // B.
    const Extended kThird = Bits(0, 0x3FFD, 0xAAAAAAAAAAAAAAAB);
    const Extended kInfinity = Bits(0, 0x7FFF, 0x8000000000000000);
    // No results are written here. The plain operators supply the expected bits and flags, and
    // each row is chosen for the flags it raises.
    const Case cases[] = {
        {kAdd, kOne, kTwo},                          // exact
        {kAdd, kOne, kThird},                        // inexact
        {kSub, kOne, kOne},                          // exact zero
        {kSub, kLargest, -kLargest},                 // overflow
        {kMul, kThree, kSeven},                      // exact
        {kMul, kTwoToMinus13300, kTwoToMinus13300},  // underflow to zero
        {kMul, kQuarterSmallestNormal, kTwo},        // denormal operand
        {kMul, kZero, kInfinity},                    // invalid
        {kDiv, kOne, kThree},                        // inexact
        {kDiv, kOne, kZero},                         // zero divide
        {kDiv, kMinusZero, kFour},                   // exact negative zero
    };
    // The same code drives the operators and the batch, which only need the same four method
    // names. Division leaves the switch so that every path ends in a return.
    auto run = [](auto& arithmetic, const Case& c) {
        switch (c.op) {
            case kAdd: return arithmetic.Add(c.a, c.b);
            case kSub: return arithmetic.Sub(c.a, c.b);
            case kMul: return arithmetic.Mul(c.a, c.b);
            case kDiv: break;
        }
        return arithmetic.Div(c.a, c.b);
    };
    struct Operators {
        Extended Add(Extended a, Extended b) { return a + b; }
        Extended Sub(Extended a, Extended b) { return a - b; }
        Extended Mul(Extended a, Extended b) { return a * b; }
        Extended Div(Extended a, Extended b) { return a / b; }
    } operators;
    // Clear flags, or only denormal: a denormal times one is exact.
    auto start = [](bool denormalBefore) {
        // Flags are sticky, so both the reference run and the batch run must begin from this same
        // state for their final flags to be comparable.
        ResetFpu();
        if (denormalBefore) {
            ASSERT_TRUE(test::SameBits(kQuarterSmallestNormal, kQuarterSmallestNormal * kOne));
        }
    };
    // The second pass shows that a batch adds to earlier flags instead of replacing them: even the
    // exact 1 + 2 must then end with the denormal flag set.
    for (const bool denormalBefore : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "case " << (&c - cases) << ", denormal before " << denormalBefore);
            start(denormalBefore);
            const Extended expected = run(operators, c);
            const std::uint16_t expectedFlags = fpu::FlagsAfter(expected);
            start(denormalBefore);
            Extended actual;
            {
                // The inner block ends the batch before the flags are read; until then the
                // thread's flags need not include what the batch raised.
                FlagBatch batch;
                actual = run(batch, c);
            }
            EXPECT_TRUE(test::SameBits(expected, actual));
            EXPECT_EQ(fpu::FlagsAfter(actual), expectedFlags);
        }
    }
    ResetFpu();
}

TEST(Fpu, FaultCodeOfTheFirstFault) {
    // A stack fault raises the invalid flag as well, so its bit has to be tested first. After it
    // the order is invalid, zero divide, overflow, and inexact never decides.
    EXPECT_EQ(fpu::FaultCode(fpu::kInvalid | fpu::kStackFault), kStatusFloatStackCheck);
    EXPECT_EQ(fpu::FaultCode(fpu::kInvalid | fpu::kZeroDivide | fpu::kOverflow), kStatusFloatInvalidOperation);
    EXPECT_EQ(fpu::FaultCode(fpu::kZeroDivide | fpu::kOverflow), kStatusFloatDivideByZero);
    EXPECT_EQ(fpu::FaultCode(fpu::kOverflow | fpu::kInexact), kStatusFloatOverflow);
}

#if SIMPS_EXTENDED_X87
// A stretch that pushes a ninth value onto the register stack, as a faulty
// hand-written kernel might: the unit sets invalid operation with the
// stack-fault bit, and the fault is reported as the fault table's stack check
// (same class and message as an invalid operation) without a replay, leaving
// a clean unit.
TEST(Fpu, StackFaultIsReportedAsStackCheck) {
    std::uint16_t seen = 0;
    bool replayed = false;
    try {
        RunChecked(
            [&] {
                // Nine pushes onto eight registers: the ninth overflows the stack. Eight pops then
                // empty it again, and the clobber list keeps the compiler from holding a value in
                // any of the registers.
                asm volatile(
                    "fld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\t"
                    "fstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\t"
                    "fstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)\n\tfstp %%st(0)" ::
                        : "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
                // The flags must be copied inside the stretch, since RunChecked has cleared them
                // by the time the error is caught.
                seen = fpu::Flags();
                // The value returned is an ordinary 1, so only the flags can reveal the fault.
                return kOne;
            },
            [&] { replayed = true; });
        FAIL() << "no error";
    } catch (const EInvalidOp& e) {
        EXPECT_EQ(e.Message(), "Invalid floating point operation");
    }
    EXPECT_FALSE(replayed) << "no operation to find: reported at once";
    EXPECT_EQ(seen & (fpu::kInvalid | fpu::kStackFault), fpu::kInvalid | fpu::kStackFault);
    EXPECT_EQ(fpu::FaultCode(seen & fpu::FaultMask()), kStatusFloatStackCheck);
    const FpuEnvironment env = UnitEnvironment();
    EXPECT_EQ(env.tagWord, 0xFFFF) << "all registers empty";
    EXPECT_EQ(fpu::Flags(), 0);
}
#endif

}  // namespace
}  // namespace simps
