// The floating-point environment: fault detection, the fault table, the reset.

#include <gtest/gtest.h>

#include <cfloat>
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
    volatile long double a, b, c;
};

Extended Load(const volatile long double& v) { return Extended(v); }

// A two-step calculation: r1 = a * b, then r2 = r1 / c, checked as one stretch.
Extended TwoSteps(const Operands& o) {
    return RunChecked(
        [&] {
            Extended r1 = Load(o.a) * Load(o.b);
            return r1 / Load(o.c);
        },
        [&] {
            Extended r1 = Load(o.a) * Load(o.b);
            CheckStep(r1);
            Extended r2 = r1 / Load(o.c);
            CheckStep(r2);
        });
}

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

// The x87 environment as fnstenv stores it (32-bit protected-mode layout).
struct FpuEnvironment {
    std::uint16_t controlWord, pad0, statusWord, pad1, tagWord, pad2;
    std::uint32_t rest[4];
};

TEST(Fpu, ResetGivesStandardState) {
    fpu::LoadControlWord(ConversionControlWord);
    volatile long double big = LDBL_MAX;
    volatile long double r = big * big;  // raises overflow, masked
    (void)r;
    ResetFpu();
    FpuEnvironment env;
    asm volatile("fnstenv %0" : "=m"(env) : : "memory");
    EXPECT_EQ(env.tagWord, 0xFFFF) << "all registers empty";
    EXPECT_EQ(env.statusWord & 0x3FFF & ~0x3800, 0) << "flags clear";
    EXPECT_EQ(env.controlWord & 0x0F00, 0x0300) << "64-bit precision, round to nearest";
    EXPECT_EQ(fpu::ControlWord(), StandardControlWord);
    EXPECT_EQ(fpu::Flags(), 0);
}

TEST(Fpu, FaultMaskFollowsControlWord) {
    EXPECT_EQ(fpu::FaultMask(), fpu::kInvalid | fpu::kZeroDivide | fpu::kOverflow | fpu::kStackFault);
    {
        ControlWordScope scope(ConversionControlWord);
        EXPECT_EQ(fpu::FaultMask(), 0);
    }
    EXPECT_EQ(fpu::ControlWord(), StandardControlWord);
}

TEST(Fpu, FaultsOfACalculation) {
    ExpectError<EZeroDivide>({1.0L, 1.0L, 0.0L}, "Floating point division by zero");
    ExpectError<EZeroDivide>({1.0L, 1.0L, -0.0L}, "Floating point division by zero");
    ExpectError<EInvalidOp>({0.0L, 1.0L, 0.0L}, "Invalid floating point operation");
    ExpectError<EOverflow>({LDBL_MAX, 2.0L, 1.0L}, "Floating point overflow");
    ExpectError<EOverflow>({1.0L, 1.0L, LDBL_MIN / 4}, "Floating point overflow");
}

TEST(Fpu, FirstFaultWins) {
    // a*b overflows; the later division by zero would be a different error.
    ExpectError<EOverflow>({LDBL_MAX, 4.0L, 0.0L}, "Floating point overflow");
    // 0 * inf would be invalid, but the first fault is the overflow.
    ExpectError<EOverflow>({LDBL_MAX, LDBL_MAX, 0.0L}, "Floating point overflow");
}

TEST(Fpu, UnderflowDenormalAndInexactAreSilent) {
    // 1e-4000 / 1e1000 is far below the smallest subnormal: zero, no error.
    Operands o{1.0e-4000L, 1.0L, 1.0e1000L};
    EXPECT_TRUE(test::SameBits(Bits(0, 0, 0), TwoSteps(o)));
    Operands sub{LDBL_MIN, 1.0L, 8.0L};  // subnormal result
    EXPECT_TRUE(test::SameBits(Bits(0, 0, 0x1000000000000000), TwoSteps(sub)));
    Operands den{LDBL_MIN / 8, 3.0L, 7.0L};  // denormal operand, inexact result
    EXPECT_NO_THROW(TwoSteps(den));
}

TEST(Fpu, AfterAFaultTheUnitIsClean) {
    Operands good{2.0L, 3.0L, 7.0L};
    Extended fresh = TwoSteps(good);
    ExpectError<EOverflow>({LDBL_MAX, 2.0L, 1.0L}, "Floating point overflow");
    EXPECT_EQ(fpu::Flags(), 0);
    EXPECT_EQ(fpu::ControlWord(), StandardControlWord);
    EXPECT_TRUE(test::SameBits(fresh, TwoSteps(good)));
    ExpectError<EInvalidOp>({0.0L, 0.0L, 0.0L}, "Invalid floating point operation");
    EXPECT_TRUE(test::SameBits(fresh, TwoSteps(good)));
}

struct FaultRow {
    std::uint32_t code;
    const char* className;
    const char* message;
};

class FaultTable : public ::testing::TestWithParam<FaultRow> {};

TEST_P(FaultTable, MapsCodeToClassAndMessage) {
    FaultRecord fault;
    fault.code = GetParam().code;
    fault.address = 0x00401A2B;
    fault.parameterCount = 2;
    fault.parameters[0] = 1;
    fault.parameters[1] = 0xDEAD;
    auto e = ErrorFromFault(fault);
    EXPECT_STREQ(e->ClassName(), GetParam().className);
    EXPECT_EQ(e->Message(), GetParam().message);
}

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
    EXPECT_THROW(e->Raise(), EMathError);
    EXPECT_THROW(e->Raise(), EZeroDivide);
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
    EXPECT_EQ(ConvertErrorFor(std::string(4058, '9')).Message().size(), 4096u);
    EXPECT_EQ(ConvertErrorFor(std::string(4059, '9')).Message(), "Format result longer than 4096 characters");
}

TEST(Messages, OutOfMemoryIsPrebuilt) {
    InstallFaultMapping();
    const EOutOfMemory& a = OutOfMemoryError();
    EXPECT_EQ(&a, &OutOfMemoryError());
    EXPECT_EQ(a.Message(), "Out of memory");
    EXPECT_STREQ(a.ClassName(), "EOutOfMemory");
}

}  // namespace
}  // namespace simps
