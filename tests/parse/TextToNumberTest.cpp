// The accepted and rejected texts, with exact bits and exact messages, under
// "." and under "," as the decimal separator.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse/ParseSupport.h"

namespace simps::test {
namespace {

// Runs tables of texts through both Convert, which captures the value or the EConvertError
// message, and TryScanNumber, which reports success as a bool, then compares exact bits or exact
// messages. Rows are spelled once with "." and respelled by Spell for the comma run, so both
// separators face the same cases. The separator is shared state: tests that change it hold a
// SeparatorScope, whose destructor restores "." even when an ASSERT leaves early. After most
// conversions the tests also check that the FPU is back in its standard state, on success and on
// rejection alike.
struct Accepted {
    std::string text;  // "." stands for the separator in force, "," for the other one
    Extended expected;
};

const Extended kPlusZero = Bits(0, 0x0000, 0x0000000000000000);
const Extended kMinusZero = Bits(1, 0x0000, 0x0000000000000000);
const Extended kOne = Bits(0, 0x3FFF, 0x8000000000000000);
// The significand carries its leading 1 explicitly: 0xA0... is 1.25, and the exponent 0x4001 is 2
// above the 0x3FFF of 1, so 1.25 * 4 = 5.
const Extended kFive = Bits(0, 0x4001, 0xA000000000000000);
const Extended kHalf = Bits(0, 0x3FFE, 0x8000000000000000);
const Extended kHundred = Bits(0, 0x4005, 0xC800000000000000);
// The pattern CCCC... never ends in binary, so the last digit is rounded up to D.
const Extended kTenth = Bits(0, 0x3FFB, 0xCCCCCCCCCCCCCCCD);
const Extended kOneAndHalf = Bits(0, 0x3FFF, 0xC000000000000000);
// 0x7FFE is the highest exponent of a finite value and ten times this no longer fits, which is why
// 1e4933 is among the rejected texts.
const Extended k1e4932 = Bits(0, 0x7FFE, 0xD72CB2A95C7EF6CD);
// About 3.6e-4951. In these units 4e-4951 is 1.1 and 2e-4951 is 0.55, so both round to this value,
// while 1e-4951 is 0.27 and rounds to zero.
const Extended kSmallestSubnormal = Bits(0, 0x0000, 0x0000000000000001);

std::vector<Accepted> AcceptedTexts() {
    // In the last rows n is the written exponent less the count of fraction digits. With 120 of
    // them, n = -4999 - 120 = -5119 and the result is about 10^-999; one more zero leaves the
    // mathematical value unchanged but makes n = -5120, which gives zero.
    return {
        {"1", kOne}, {" 1", kOne}, {"1 ", kOne}, {"+1", kOne}, {"  +1  ", kOne},
        {"-0", kMinusZero}, {"-.", kMinusZero}, {"-0e7", kMinusZero},
        {".", kPlusZero}, {"+.e+", kPlusZero}, {"0e4999", kPlusZero}, {".e5", kPlusZero},
        {"5.", kFive}, {"5E", kFive}, {"5e+", kFive}, {"5e-", kFive}, {"5e ", kFive},
        {".5", kHalf},
        {"1.5", kOneAndHalf}, {"1.000", kOne},
        {"1E+2", kHundred}, {"1e2", kHundred}, {"1e02", kHundred}, {"1e0000002", kHundred}, {"100.", kHundred},
        {"0.1", kTenth}, {".1", kTenth}, {"1e-1", kTenth}, {"0.10", kTenth},
        {"1e-2", Bits(0, 0x3FF8, 0xA3D70A3D70A3D70A)},
        {"1e-14", Bits(0, 0x3FD0, 0xB424DC35095CD80F)},
        {"1e-30", Bits(0, 0x3F9B, 0xA2425FF75E14FC31)},   // 1 / A[30], one unit below the nearest value
        {"1e33", Bits(0, 0x406C, 0xC5371912364CE306)},    // 10 * B[1], one unit above the nearest value
        {"732122330792440268599", Bits(0, 0x4044, 0x9EC0F4139F19BA1C)},  // one unit below, from the accumulation
        {"1e500", Bits(0, 0x467B, 0xF9B2FF649B8695D7)},
        {"1e4932", k1e4932},
        {Cat("1", Repeat('0', 4932)), k1e4932},
        {"1.18973149535723176502e4932", Bits(0, 0x7FFE, 0xFFFFFFFFFFFFFFFC)},
        {"1e-4940", Bits(0, 0x0000, 0x0000000663278E62)},
        {"4e-4951", kSmallestSubnormal}, {"2e-4951", kSmallestSubnormal},
        {"-4e-4951", Bits(1, 0x0000, 0x0000000000000001)},
        {"1e-4951", kPlusZero}, {"1e-4999", kPlusZero}, {"-1e-4999", kMinusZero},
        {Cat("0.", Repeat('0', 5119), "1"), kPlusZero},                                  // n = -5120
        {Cat("1", Repeat('0', 4000), ".", Repeat('0', 121), "e-4999"), kPlusZero},    // n = -5120
        {Cat("1", Repeat('0', 4000), ".", Repeat('0', 120), "e-4999"),                // n = -5119
         Bits(0, 0x3308, 0xA82D35EAD2C5997F)},
    };
}

std::vector<std::string> RejectedTexts() {
    // A written exponent above 4999 is rejected even for a zero mantissa: 0e5000 fails where
    // 0e4999 is accepted. Some literals are split because an escape would otherwise swallow the
    // digit after it, and texts holding a NUL need an explicit length or they would end there.
    return {
        "", " ", "   ", "+", "-", "E5", "e5", "-e5", "+-1", "--1", "- 5", "+ 5", "e",
        "1 e5", "1e 5", "1e+ 5", "1e+-5", "1ee5", "1e5.0", "1e5e5", "1.2.3", "..", "1,000", "1,5", ",5", ",",
        "\t1", "1\t", " \t1 ", "\n1", "1\n", "\v1", "\r1", "\xC2\xA0" "1", "1\xC2\xA0", "\xA0" "1",
        std::string("1\0", 2), std::string("\0" "1", 2), std::string("1\0" "5", 3),
        "abc", " 1x ", "50%", "%s", "%d%%", "'", "1'", "''1", "0x10", "inf", "nan", "1d5", "1 2",
        "\xD9\xA1",  // an Arabic-Indic digit
        "1e4933", "1.2e4932", "1e4999", Cat("1", Repeat('0', 4933)),
        "1e5000", "1e-5000", "1e05000", "0e5000", "1e50000", "1e4999" "0",
    };
}

// Swaps "." and ",": the same rows read under "," as the separator.
std::string Swapped(std::string text) {
    // Both directions are handled in one pass with else-if; two replacements in a row would turn
    // every separator into the same character.
    for (char& c : text) {
        if (c == '.')
            c = ',';
        else if (c == ',')
            c = '.';
    }
    return text;
}

class TextToNumberTable : public ::testing::TestWithParam<char> {
protected:
    std::string Spell(const std::string& text) const { return GetParam() == '.' ? text : Swapped(text); }
};

TEST_P(TextToNumberTable, AcceptedTextsGiveTheirBits) {
    SeparatorScope scope(GetParam());
    for (const Accepted& row : AcceptedTexts()) {
        const std::string text = Spell(row.text);
        SCOPED_TRACE(Show(text));
        const Conversion c = Convert(text);
        EXPECT_TRUE(FpuIsStandard());
        // Stops at the first rejected row, as there is no converted value to compare.
        ASSERT_TRUE(c.accepted) << c.message;
        EXPECT_TRUE(SameBits(row.expected, c.value));

        // A bit pattern that no row expects, so a scan that returns true without writing its
        // result fails the comparison below.
        Extended direct = Bits(0, 0x1234, 0x5678);
        EXPECT_TRUE(TryScanNumber(text, direct));
        EXPECT_TRUE(SameBits(row.expected, direct));
        EXPECT_TRUE(FpuIsStandard());
    }
}

TEST_P(TextToNumberTable, RejectedTextsQuoteTheTextUnchanged) {
    SeparatorScope scope(GetParam());
    for (const std::string& row : RejectedTexts()) {
        const std::string text = Spell(row);
        SCOPED_TRACE(Show(text));
        const Conversion c = Convert(text);
        EXPECT_TRUE(FpuIsStandard());
        ASSERT_FALSE(c.accepted) << Describe(c.value);
        // The expected message depends on length: the row of "1" and 4933 zeros has 4934 bytes, so
        // it gets the message for an overlong result instead of a quotation.
        EXPECT_EQ(RejectionMessage(text), c.message);

        Extended ignored;
        EXPECT_FALSE(TryScanNumber(text, ignored));
        EXPECT_TRUE(FpuIsStandard());
    }
}

INSTANTIATE_TEST_SUITE_P(Separators, TextToNumberTable, ::testing::Values('.', ','),
                         [](const ::testing::TestParamInfo<char>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // separator itself cannot serve as the suffix.
                             return info.param == '.' ? std::string("Point") : std::string("Comma");
                         });

TEST(TextToNumberMessages, QuoteTheTextAsTyped) {
    // The percent rows show that the text is not itself interpreted as a format. In the NUL row
    // the length 41 is 5 bytes for the quoted text and its quotes plus 36 for the rest.
    const struct {
        std::string text;
        std::string message;
    } rows[] = {
        {"", "'' is not a valid floating point value"},
        {"abc", "'abc' is not a valid floating point value"},
        {" 1x ", "' 1x ' is not a valid floating point value"},
        {"50%", "'50%' is not a valid floating point value"},
        {"%s%d%x%p", "'%s%d%x%p' is not a valid floating point value"},
        {"'5'", "''5'' is not a valid floating point value"},
        {"\xC3\xA8" "1", "'\xC3\xA8" "1' is not a valid floating point value"},
        {std::string("1\0" "2", 3), std::string("'1\0" "2' is not a valid floating point value", 41)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Show(row.text));
        const Conversion c = Convert(row.text);
        ASSERT_FALSE(c.accepted);
        EXPECT_EQ(row.message, c.message);
        EXPECT_TRUE(FpuIsStandard());
    }
}

// The quotes and the fixed words add 38 bytes, so 4058 bytes of text give exactly 4096, the
// longest message allowed.
TEST(TextToNumberMessages, LongTextsUpTo4058BytesAreQuotedBeyondThatNot) {
    const std::string at4058 = Cat("x", Repeat('%', 4057));
    const Conversion quoted = Convert(at4058);
    ASSERT_FALSE(quoted.accepted);
    EXPECT_EQ(4096u, quoted.message.size());
    EXPECT_EQ(Cat("'", at4058, "' is not a valid floating point value"), quoted.message);

    // Three different reasons for rejection, an invalid character, an exponent out of range and an
    // overflow, with 4059, 4101 and 5001 bytes; past the limit all give the same message.
    for (const std::string& text : {Cat("x", Repeat('%', 4058)), Cat(Repeat('1', 4000), "e", Repeat('9', 100)),
                                    Cat("1", Repeat('0', 5000))}) {
        SCOPED_TRACE(Show(text));
        const Conversion c = Convert(text);
        ASSERT_FALSE(c.accepted);
        EXPECT_EQ("Format result longer than 4096 characters", c.message);
        EXPECT_TRUE(FpuIsStandard());
    }

    // A long text that is a number is no error at all.
    const Conversion zero = Convert(Cat(Repeat(' ', 3000), Repeat('0', 3000), Repeat(' ', 3000)));
    // These 9000 bytes are accepted because the limit applies to the error message and not to the
    // input.
    ASSERT_TRUE(zero.accepted) << zero.message;
    EXPECT_TRUE(SameBits(kPlusZero, zero.value));
}

TEST(TextToNumberMessages, TheErrorIsAnEConvertErrorAndNotAMathError) {
    try {
        // Well formed but too large, so the failure arises in the arithmetic and must still
        // surface as a conversion error. TextToNumber is called directly because Convert keeps the
        // message but not the class name.
        TextToNumber("1e4933");
        FAIL() << "no error";
    } catch (const EMathError& e) {
        // Handlers are tried in order, so this one has to stand before the general Exception
        // handler to catch an arithmetic error first.
        FAIL() << "arithmetic error " << e.ClassName();
    } catch (const Exception& e) {
        EXPECT_STREQ("EConvertError", e.ClassName());
        EXPECT_EQ("'1e4933' is not a valid floating point value", e.Message());
    }
    EXPECT_TRUE(FpuIsStandard());
}

// The comma rows exactly as they read, next to the swapped tables above.
TEST(TextToNumberComma, CommaIsTheSeparatorAndThePointAnOrdinaryCharacter) {
    SeparatorScope scope(',');
    // "1,000" is one with three fraction digits, not a thousand. "1,5e1" is 15 = 1.875 * 2^3,
    // hence 0xF0... with exponent 0x3FFF + 3.
    const Accepted accepted[] = {
        {"1,5", kOneAndHalf}, {",5", kHalf}, {",", kPlusZero}, {"0,1", kTenth}, {"1,000", kOne},
        {"-,", kMinusZero}, {"1,5e1", Bits(0, 0x4002, 0xF000000000000000)},
    };
    for (const Accepted& row : accepted) {
        SCOPED_TRACE(Show(row.text));
        const Conversion c = Convert(row.text);
        ASSERT_TRUE(c.accepted) << c.message;
        EXPECT_TRUE(SameBits(row.expected, c.value));
    }
    // The last two texts mix both characters: whichever place the point takes, it makes the text
    // invalid.
    for (const char* text : {"1.5", ".5", "1.000", ".", "1,5.", "1.5,"}) {
        SCOPED_TRACE(Show(text));
        const Conversion c = Convert(text);
        ASSERT_FALSE(c.accepted);
        EXPECT_EQ(InvalidMessage(text), c.message);
    }
}

TEST(TextToNumberSeparator, AChangeTakesEffectAtTheNextConversion) {
    // Its destructor puts "." back whatever the direct SetDecimalSeparator calls below have left
    // in force.
    SeparatorScope scope('.');
    EXPECT_TRUE(Convert("0.5").accepted);
    SetDecimalSeparator(',');
    EXPECT_FALSE(Convert("0.5").accepted);
    EXPECT_TRUE(SameBits(kHalf, Convert("0,5").value));
    SetDecimalSeparator('\0');  // never NUL: falls back to "."
    // Checks the stored setting first, then that the conversion follows it.
    EXPECT_EQ('.', DecimalSeparator());
    EXPECT_TRUE(SameBits(kHalf, Convert("0.5").value));
}

}  // namespace
}  // namespace simps::test
