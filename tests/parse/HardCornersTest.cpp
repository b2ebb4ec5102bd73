// The corners of the value rule: where the accumulation starts rounding, very
// long texts, the total exponent at -5119 and -5120, the overflow flag deciding,
// the exponent's digit limit, subnormal results, blanks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse/MpfrReference.h"
#include "parse/ParseSupport.h"
#include "support/ForeignWord.h"

namespace simps::test {
namespace {

// The expected value is compared by its bits, so a row can tell -0 from +0 and see a difference in
// the last place.
struct Row {
    std::string text;
    Extended expected;
};

// A refused row ends the whole list, because ASSERT_TRUE returns from this function; a wrong value
// is recorded and the next row still runs.
void ExpectRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(Show(row.text));
        const Conversion c = Convert(row.text);
        EXPECT_TRUE(FpuIsStandard());
        ASSERT_TRUE(c.accepted) << c.message;
        EXPECT_TRUE(SameBits(row.expected, c.value));
    }
}

void ExpectRejected(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        SCOPED_TRACE(Show(text));
        Extended ignored;
        EXPECT_FALSE(TryScanNumber(text, ignored)) << Describe(ignored);
        EXPECT_TRUE(FpuIsStandard());
    }
}

// A number written as integer digits, fraction digits and exponent x, for
// comparison with the MPFR model of the operation sequence.
struct Parts {
    bool negative;
    std::string integer;
    std::string fraction;
    // The exponent as written, not the total one. For integer "12", fraction "34" and x = 4931 the
    // text is "12.34e4931", while the model gets the digits "1234" with exponent 4931 - 2 = 4929.
    long long x;

    // The point and the exponent are written even when the fraction is empty or x is 0, so {"7",
    // "", 4931} becomes "7.e4931" and an empty integer part starts the text with the point.
    std::string Text() const {
        return std::string(negative ? "-" : "") + integer + "." + fraction + "e" + std::to_string(x);
    }
    SequenceResult Model() const { return SequenceValue(negative, integer + fraction, x - static_cast<long long>(fraction.size())); }
};

// Text and model come from the same Parts, so they cannot drift apart. Acceptance has to match the
// model's overflow flag first; where both refuse, there is no value to compare.
void ExpectModel(const std::vector<Parts>& numbers) {
    for (const Parts& p : numbers) {
        const std::string text = p.Text();
        SCOPED_TRACE(Show(text));
        const SequenceResult model = p.Model();
        const Conversion c = Convert(text);
        EXPECT_TRUE(FpuIsStandard());
        ASSERT_EQ(!model.overflowed, c.accepted) << c.message;
        if (c.accepted) {
            EXPECT_TRUE(SameBits(model.value, c.value));
        }
    }
}

// The significand has 64 bits, so integers up to 2^64 - 1 = 18446744073709551615 are held exactly.
// That covers every 19-digit number but only some with 20 digits. Leading zeros add nothing to the
// accumulated value and cost no precision.
TEST(AccumulationCorners, NineteenDigitsAreExactTheTwentiethMayRound) {
    ExpectRows({
        {"1234567890123456789", Bits(0, 0x403B, 0x891087A3EF4C08A8)},
        {"9999999999999999999", Bits(0, 0x403E, 0x8AC7230489E7FFFF)},   // 10^19 - 1
        {"000000000009999999999999999999", Bits(0, 0x403E, 0x8AC7230489E7FFFF)},
        {"4898176964905713063", Bits(0, 0x403D, 0x87F3A3FEF0697B4E)},
        {"12345678901234567890", Bits(0, 0x403E, 0xAB54A98CEB1F0AD2)},  // 20 digits, still exact
        {"18446744073709551615", Bits(0, 0x403E, 0xFFFFFFFFFFFFFFFF)},  // 2^64 - 1
        {"18446744073709551617", Bits(0, 0x403F, 0x8000000000000000)},  // 2^64 + 1: tie, to even
        {"18446744073709551619", Bits(0, 0x403F, 0x8000000000000002)},  // 2^64 + 3: tie, to even
        {"99999999999999999999", Bits(0, 0x4041, 0xAD78EBC5AC620000)},
        // Rounded by the accumulation: one unit above the nearest value (...DA23).
        {"48981769649057130637", Bits(0, 0x4040, 0xA9F08CFEAC83DA24)},
    });
    // Representable values are 4 apart here, so rounding once takes ...637 to ...636, the pattern
    // ending in DA23. Digit by digit, 4898176964905713063 * 10 = ...630 is a tie and goes to the
    // even ...632; adding 7 gives ...639, which rounds to ...640, ending in DA24.
    EXPECT_TRUE(SameBits(Bits(0, 0x4040, 0xA9F08CFEAC83DA23), NearestExtended("48981769649057130637")));
}

// The largest finite value is about 1.19e4932, so 4932 nines still fit and 4933 do not. The total
// exponent n is the written exponent less the number of fraction digits: 4999 zeros and a 1 are
// 5000 digits, and with e4999 that gives n = -1.
TEST(AccumulationCorners, VeryLongDigitStringsFollowTheSequence) {
    ExpectRows({
        {Cat(Repeat('0', 10000), "1"), Bits(0, 0x3FFF, 0x8000000000000000)},
        {Cat("0.", Repeat('0', 4000), "1e4001"), Bits(0, 0x3FFF, 0x8000000000000000)},  // n = 0
        {Cat("0.", Repeat('0', 4999), "1e4999"), Bits(0, 0x3FFB, 0xCCCCCCCCCCCCCCCD)},  // n = -1: 0.1
        {Cat(Repeat(' ', 5000), "-", Repeat('0', 5000), ".", Repeat('0', 5000), Repeat(' ', 5000)),
         Bits(1, 0x0000, 0)},
    });
    ExpectModel({
        {false, Repeat('1', 4933), "", 0},                 // about 1.11e4932: in range
        {false, Repeat('9', 4932), "", 0},
        {false, "1", Repeat('0', 4932), 0},                // 10^4932 accumulated, divided back: near 1
        {false, "3", Repeat('3', 4000), 0},
        {true, Repeat('7', 300), Repeat('1', 300), -200},
        {false, "", Cat(Repeat('0', 5000), "1"), 4990},        // 1e-11 after 5000 fraction zeros
        {false, Repeat('1', 25), Repeat('9', 25), 4900},
        {false, Repeat('9', 4932), Repeat('9', 100), -4999},
    });
    ExpectRejected({
        Repeat('9', 4933),                 // about 10^4933
        Cat("2", Repeat('0', 4932)),
        Cat("1.", Repeat('0', 4933)),          // the value is 1, but the accumulator overflows
    });
}

TEST(TotalExponentCorners, MinusFiveThousandOneHundredTwentyGivesZero) {
    // 10^4000 with its point already written, so whatever is appended becomes fraction digits.
    // Each one lowers n by one while the value stays 10^4000 times the written power.
    const std::string thousands = Cat("1", Repeat('0', 4000), ".");
    ExpectRows({
        {Cat("0.", Repeat('0', 5119), "1"), Bits(0, 0, 0)},                    // n = -5120
        {Cat("-0.", Repeat('0', 5119), "1"), Bits(1, 0, 0)},
        {Cat("0.", Repeat('0', 5118), "1e-1"), Bits(0, 0, 0)},                 // n = -5120 with an exponent
        {Cat(thousands, Repeat('0', 121), "e-4999"), Bits(0, 0, 0)},           // n = -5120, 10^-999 in range
        {Cat(thousands, Repeat('0', 120), "e-4999"), Bits(0, 0x3308, 0xA82D35EAD2C5997F)},  // n = -5119
        {Cat("0.", Repeat('0', 100000), "5e4999"), Bits(0, 0, 0)},
    });
    // The last row has 5119 fraction digits, so it stays on the near side of the -5120 limit, yet
    // 9e-5119 lies far below the smallest subnormal.
    ExpectModel({
        {false, Cat("1", Repeat('0', 4000)), Repeat('0', 120), -4999},
        {false, Repeat('9', 4000), Repeat('9', 120), -4999},               // n = -5119, rounded digits
        {false, "0", Cat(Repeat('0', 5118), "9"), 0},                          // n = -5119, far below range
    });
}

TEST(TotalExponentCorners, AnOverflowedAccumulatorRejectsEvenAZeroResult) {
    // Overflow is decided by the digits alone: 1 and 4933 zeros are already 10^4933, and no
    // negative exponent afterwards brings the number back.
    ExpectRejected({
        Cat("1", Repeat('0', 4933), ".", Repeat('0', 5120)),            // n = -5120: zero, but overflowed
        Cat(Repeat('9', 5000), ".", Repeat('9', 200000)),                // n far below -5120
        Cat("1", Repeat('0', 4933), ".", Repeat('0', 100), "e-4999"),  // value 10^-167 in range, but overflowed
        Cat("-", Repeat('5', 4940), "e-4000"),
    });
    // The same n = -5120 without the overflow is +0.
    ExpectRejected({Cat("1", Repeat('0', 4933), ".", Repeat('0', 121), "e-4999")});
    // With 4000 integer zeros the digits accumulate to only 10^4121, which fits, so n = -4999 -
    // 121 = -5120 is free to give zero.
    ExpectRows({{Cat("1", Repeat('0', 4000), ".", Repeat('0', 121), "e-4999"), Bits(0, 0, 0)}});
}

// Another digit is taken only while the exponent so far is below 500, which makes 4999 the largest
// that can be read (499, then 9). In "1e5000" reading stops at 500 and the last 0 is left over, so
// the text is refused; "0e5000" is refused too, although its value would be zero.
TEST(ExponentCorners, DigitsAreReadUpToTheOneThatReachesFiveHundred) {
    const Extended hundredThousand = Bits(0, 0x400F, 0xC350000000000000);
    const Extended hundredth = Bits(0, 0x3FF8, 0xA3D70A3D70A3D70A);
    const Extended e4932 = Bits(0, 0x7FFE, 0xD72CB2A95C7EF6CD);
    ExpectRows({
        {Cat("1e", Repeat('0', 1000), "5"), hundredThousand},   // leading zeros never reach 500
        {Cat("1e-", Repeat('0', 1000), "2"), hundredth},
        {"1e500", Bits(0, 0x467B, 0xF9B2FF649B8695D7)},
        {"1e0500", Bits(0, 0x467B, 0xF9B2FF649B8695D7)},
        {"0.1e4933", e4932},                                 // n = 4932, as "1e4932"
        {Cat("0.", Repeat('0', 66), "1e4999"), e4932},         // x = 4999 read whole
        {"0e4999", Bits(0, 0, 0)},
        {"0e-4999", Bits(0, 0, 0)},
        {"0e4990", Bits(0, 0, 0)},
        {"1e-4990", Bits(0, 0, 0)},
        {"-1e-4999", Bits(1, 0, 0)},
    });
    // 12.34e4931 is 1.234e4932, just above the largest finite value, so that row is about agreeing
    // on a refusal.
    ExpectModel({
        {false, "1", "", 499},
        {false, "1", "", -499},
        {false, "1", "", -500},
        {false, "7", "", 4931},
        {false, "12", "34", 4931},
        {true, "5", "", -4949},
    });
    ExpectRejected({
        "1e4999", "1e4990", "5e4932", "1e4933",              // read whole, beyond the range
        "1e5000", "1e-5000", "0e5000", "0e-50000", "1e05000", "1e00005000", "1e4999" "9", "1e500" "0",
    });
}

// The smallest subnormal is about 3.65e-4951 and half of it about 1.82e-4951, so 1.9e-4951 rounds
// up to one unit and 1.8e-4951 down to zero. Both are accepted: underflow, unlike overflow, does
// not refuse a number.
TEST(SubnormalCorners, ResultsBelowTheNormalRangeAreNoError) {
    ExpectRows({
        {"1e-4940", Bits(0, 0x0000, 0x0000000663278E62)},
        {"1.9e-4951", Bits(0, 0x0000, 0x0000000000000001)},  // above half the smallest subnormal
        {"1.8e-4951", Bits(0, 0x0000, 0x0000000000000000)},  // below half of it
        {"-1.9e-4951", Bits(1, 0x0000, 0x0000000000000001)},
    });
    ExpectModel({
        {false, "3", "64519953188247460253", -4951},        // the smallest subnormal, 2^-16445
        {false, "3", "3621031431120935063", -4932},         // the smallest normal, 2^-16382
        {false, "3", "362103143112093506", -4932},          // just below it
        {true, "1", "", -4945},
        {false, "2", "5", -4940},
        {false, "123456789", "123456789123456789", -4942},
    });
}

TEST(BlankCorners, OnlySpacesAroundTheNumberAndNothingInside) {
    const Extended one = Bits(0, 0x3FFF, 0x8000000000000000);
    ExpectRows({
        {Cat(Repeat(' ', 5000), "1", Repeat(' ', 5000)), one},
        {"   +1.   ", one},
        {" 1e0 ", one},
    });
    // The no-break space is written as a separate literal because a hex escape takes in every hex
    // digit after it, and would swallow the 1.
    ExpectRejected({
        "\t1", "1\t", "\t 1", "1 \t", " \t ", "1 .5", "1. 5", "1 e5", "1e +5", "1e+ 5", "+ 1", "-  1",
        "1 1", Cat(Repeat(' ', 100), "\t"), "\f1", "1\f", "\xC2\xA0" "1",
    });
}

// Sets the overflow and inexact flags, as a caller's earlier arithmetic might.
std::uint16_t LeaveOverflowFlag() {
    // The largest finite value, whose square must overflow.
    const Extended big = Bits(0, 0x7FFE, 0xFFFFFFFFFFFFFFFF);
    return fpu::FlagsAfter(big * big);
}

TEST(FpuState, TheCallersWordAndFlagsDoNotLeakIntoAConversion) {
    // A caller with flags already set and rounding toward zero in force.
    const std::uint16_t towardZero = 0x1F3F;
    fpu::LoadControlWord(towardZero);
    ASSERT_NE(0, LeaveOverflowFlag() & fpu::kOverflow);

    Extended value;
    EXPECT_TRUE(TryScanNumber("0.1", value));
    // Rounding toward zero would end this pattern in CCCC; the final CCCD shows that the caller's
    // rounding mode was not used.
    EXPECT_TRUE(SameBits(Bits(0, 0x3FFB, 0xCCCCCCCCCCCCCCCD), value));  // rounded to nearest
    EXPECT_EQ(towardZero, fpu::ControlWord());
    // The two parts of the caller's state are treated differently: the control word comes back as
    // it was, while the flags set beforehand are cleared.
    EXPECT_EQ(0, fpu::Flags());

    // Set again each time, since the conversion before has cleared the flags. The cases that
    // follow cover a refusal for range and one for syntax.
    LeaveOverflowFlag();
    EXPECT_FALSE(TryScanNumber("1e4933", value));
    EXPECT_EQ(towardZero, fpu::ControlWord());
    EXPECT_EQ(0, fpu::Flags());

    LeaveOverflowFlag();
    EXPECT_FALSE(TryScanNumber("x", value));
    EXPECT_EQ(towardZero, fpu::ControlWord());
    EXPECT_EQ(0, fpu::Flags());

    // The loaded control word would otherwise stay in force for later tests on this thread.
    ResetFpu();
    EXPECT_TRUE(FpuIsStandard());
}

#if SIMPS_EXTENDED_X87
TEST(FpuState, AConversionRunsUnderTheProgramsWordWhateverTheCallersUnitHas) {
    Extended tenth, third;
    bool refused = true;
    // The lambda only stores its results; they are compared after the call, so the checks
    // themselves do not run under the altered word.
    const std::uint16_t after = RunUnderUnitWord(kDoubleRoundingUpWord, [&] {
        tenth = TextToNumber("0.1");
        third = TextToNumber("0.3333333333333333333333");
        Extended ignored;
        refused = !TryScanNumber("1e5000", ignored);
    });
    EXPECT_TRUE(SameBits(Bits(0, 0x3FFB, 0xCCCCCCCCCCCCCCCD), tenth));  // 64 bits, to nearest
    // The same text converted again under the ordinary word serves as the reference, so no bit
    // pattern is needed here.
    EXPECT_TRUE(SameBits(TextToNumber("0.3333333333333333333333"), third));
    EXPECT_TRUE(refused);
    EXPECT_EQ(after, kDoubleRoundingUpWord) << "the caller's word is back";
}
#endif

// Each text goes through both entry points, because a refusal leaves TryScanNumber by a plain
// return and TextToNumber by an exception, and the unit must be back in its standard state either
// way.
TEST(FpuState, NoFlagIsLeftAfterInexactUnderflowingOrOverflowingConversions) {
    for (const char* text : {"0.1", "1e-4940", "1e-4999", "1e4932", "1e4933", "9e99999", "", "abc"}) {
        SCOPED_TRACE(text);
        Extended value;
        (void)TryScanNumber(text, value);
        EXPECT_TRUE(FpuIsStandard());
        try {
            (void)TextToNumber(text);
        } catch (const EConvertError&) {
        }
        EXPECT_TRUE(FpuIsStandard());
    }
}

}  // namespace
}  // namespace simps::test
