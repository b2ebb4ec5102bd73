// The decimal form and the text of chosen values, one row per case; every text
// is checked under "." and again under ",".

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "format/FormatTestValues.h"
#include "numeric/DecimalSeparator.h"
#include "numeric/Errors.h"
#include "numeric/FormatGeneral.h"
#include "numeric/Fpu.h"
#include "support/ForeignWord.h"

namespace simps {
namespace {

using test::Bits;
using test::Nearest;
using test::Product;
using test::Quotient;

struct Row {
    const char* name;  // how the value is made
    Extended value;
    int E;
    const char* digits;
    bool negative;
    const char* text;  // under "."
};

// Powers of two and other integers below 2^64 are written as exact bits: the
// significand is the integer itself shifted to the top, biased exponent 16383 + e.
std::vector<Row> Rows() {
    return {
        {"+0 bits", Bits(0, 0, 0), 0, "", false, "0"},
        {"-0 bits", Bits(1, 0, 0), 0, "", false, "0"},
        {"nearest 1", Nearest("1"), 1, "1", false, "1"},
        {"nearest -1", Nearest("-1"), 1, "1", true, "-1"},
        {"nearest 0.5", Nearest("0.5"), 0, "5", false, "0.5"},
        {"nearest -0.5", Nearest("-0.5"), 0, "5", true, "-0.5"},
        {"quotient 1/3", Quotient(1, 3), 0, "333333333333333", false, "0.333333333333333"},
        {"quotient 2/3", Quotient(2, 3), 0, "666666666666667", false, "0.666666666666667"},
        {"quotient 100/7", Quotient(100, 7), 2, "142857142857143", false, "14.2857142857143"},
        {"nearest 100", Nearest("100"), 3, "1", false, "100"},
        {"nearest -1234.5", Nearest("-1234.5"), 4, "12345", true, "-1234.5"},
        {"nearest 12345.678", Nearest("12345.678"), 5, "12345678", false, "12345.678"},
        {"nearest 12345678901234.5", Nearest("12345678901234.5"), 14, "123456789012345", false,
         "12345678901234.5"},
        {"nearest 1e14", Nearest("1e14"), 15, "1", false, "100000000000000"},
        {"nearest 123456789012345", Nearest("123456789012345"), 15, "123456789012345", false,
         "123456789012345"},
        {"nearest 999999999999999", Nearest("999999999999999"), 15, "999999999999999", false,
         "999999999999999"},
        {"nearest 999999999999999.5", Nearest("999999999999999.5"), 16, "1", false, "1E15"},
        {"nearest 1e15", Nearest("1e15"), 16, "1", false, "1E15"},
        {"nearest 1234567890123456", Nearest("1234567890123456"), 16, "123456789012346", false,
         "1.23456789012346E15"},
        {"nearest 1e16", Nearest("1e16"), 17, "1", false, "1E16"},
        {"2^63 bits", Bits(0, 0x403E, 0x8000000000000000), 19, "922337203685478", false, "9.22337203685478E18"},
        {"nearest 1e19", Nearest("1e19"), 20, "1", false, "1E19"},
        {"nearest -2.5e300", Nearest("-2.5e300"), 301, "25", true, "-2.5E300"},
        {"nearest 0.001", Nearest("0.001"), -2, "1", false, "0.001"},
        {"nearest 0.0001", Nearest("0.0001"), -3, "1", false, "0.0001"},
        {"nearest -0.0001", Nearest("-0.0001"), -3, "1", true, "-0.0001"},
        {"nearest 0.000099999999999999995", Nearest("0.000099999999999999995"), -3, "1", false, "0.0001"},
        {"nearest 0.00012345678901234567", Nearest("0.00012345678901234567"), -3, "123456789012346", false,
         "0.000123456789012346"},
        {"nearest 0.0000999999999999999", Nearest("0.0000999999999999999"), -4, "999999999999999", false,
         "9.99999999999999E-5"},
        {"nearest 0.00001", Nearest("0.00001"), -4, "1", false, "1E-5"},
        {"nearest 1.5e-7", Nearest("1.5e-7"), -6, "15", false, "1.5E-7"},
        {"nearest 1e-14", Nearest("1e-14"), -13, "1", false, "1E-14"},
        {"nearest 1.000000000000005", Nearest("1.000000000000005"), 1, "100000000000001", false,
         "1.00000000000001"},
        {"nearest 1.0000000000000049", Nearest("1.0000000000000049"), 1, "1", false, "1"},
        {"nearest 1.000000000000004999", Nearest("1.000000000000004999"), 1, "100000000000001", false,
         "1.00000000000001"},
        {"nearest 0.1234567890123454999", Nearest("0.1234567890123454999"), 0, "123456789012346", false,
         "0.123456789012346"},
        {"nearest 9.968e-206", Nearest("9.968e-206"), -205, "9968", false, "9.968E-206"},
        {"largest finite bits", test::LargestFinite(), 4933, "118973149535723", false, "1.18973149535723E4932"},
        {"largest finite bits, negative", Bits(1, 0x7FFE, 0xFFFFFFFFFFFFFFFF), 4933, "118973149535723", true,
         "-1.18973149535723E4932"},
        {"smallest normal bits", test::SmallestNormal(), -4931, "336210314311209", false,
         "3.36210314311209E-4932"},
        {"smallest subnormal bits", Bits(0, 0, 1), 0, "", false, "0"},
        {"largest subnormal bits, negative", Bits(1, 0, 0x7FFFFFFFFFFFFFFF), 0, "", false, "0"},
        {"pseudo-denormal bits", Bits(0, 0, 0x8000000000000001), 0, "", false, "0"},
        {"+infinity bits", Bits(0, 0x7FFF, 0x8000000000000000), DecimalForm::kInfinity, "", false, "INF"},
        {"-infinity bits", Bits(1, 0x7FFF, 0x8000000000000000), DecimalForm::kInfinity, "", true, "INF"},
        {"quiet NaN bits", Bits(0, 0x7FFF, 0xC000000000000000), DecimalForm::kNaN, "", false, "NAN"},
        {"negative quiet NaN bits", Bits(1, 0x7FFF, 0xC000000000000001), DecimalForm::kNaN, "", false, "NAN"},
        {"signalling NaN bits", Bits(0, 0x7FFF, 0xA000000000000000), DecimalForm::kNaN, "", false, "NAN"},
        {"NaN with payload in the top 16 bits", Bits(0, 0x7FFF, 0x8001000000000000), DecimalForm::kNaN, "", false,
         "NAN"},
        {"pseudo-infinity bits (integer bit clear)", Bits(1, 0x7FFF, 0), DecimalForm::kNaN, "", false, "NAN"},
        // Only the top 16 bits of the significand tell an infinity from a NaN, so
        // a NaN whose payload lies wholly in the low 48 bits is written as one.
        {"NaN with payload only in the low 48 bits", Bits(1, 0x7FFF, 0x8000000000000001), DecimalForm::kInfinity,
         "", true, "INF"},
        // Results of the calculate command: an integer times eps, eps being the
        // bits that "1e-2" and "1e-14" convert to; one extended multiplication.
        {"69 * eps(1e-2)", Product(69, Bits(0, 0x3FF8, 0xA3D70A3D70A3D70A)), 0, "69", false, "0.69"},
        {"-3 * eps(1e-2)", Product(-3, Bits(0, 0x3FF8, 0xA3D70A3D70A3D70A)), -1, "3", true, "-0.03"},
        {"123456789 * eps(1e-2)", Product(123456789, Bits(0, 0x3FF8, 0xA3D70A3D70A3D70A)), 7, "123456789", false,
         "1234567.89"},
        {"69314718055995 * eps(1e-14)", Product(69314718055995, Bits(0, 0x3FD0, 0xB424DC35095CD80F)), 0,
         "69314718055995", false, "0.69314718055995"},
        {"12345678 * eps(1e-14)", Product(12345678, Bits(0, 0x3FD0, 0xB424DC35095CD80F)), -6, "12345678", false,
         "1.2345678E-7"},
    };
}

std::string WithSeparator(std::string text, char separator) {
    std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

class FormatTable : public ::testing::Test {
protected:
    void TearDown() override { SetDecimalSeparator('.'); }
};

TEST_F(FormatTable, DecimalFormWithFifteenDigits) {
    for (const Row& row : Rows()) {
        DecimalForm form = ToDecimalForm(row.value, 15);
        EXPECT_EQ(row.E, form.E) << row.name << " " << test::Describe(row.value);
        EXPECT_STREQ(row.digits, form.digits) << row.name;
        EXPECT_EQ(row.negative, form.negative) << row.name;
    }
}

TEST_F(FormatTable, TextUnderPoint) {
    SetDecimalSeparator('.');
    for (const Row& row : Rows()) EXPECT_EQ(row.text, FormatGeneral(row.value)) << row.name;
}

TEST_F(FormatTable, TextUnderComma) {
    SetDecimalSeparator(',');
    for (const Row& row : Rows())
        EXPECT_EQ(WithSeparator(row.text, ','), FormatGeneral(row.value)) << row.name;
}

TEST_F(FormatTable, SeparatorIsReadAtEachCall) {
    Extended value = Nearest("-1234.5");
    SetDecimalSeparator(',');
    EXPECT_EQ("-1234,5", FormatGeneral(value));
    SetDecimalSeparator('\'');
    EXPECT_EQ("-1234'5", FormatGeneral(value));
    SetDecimalSeparator('.');
    EXPECT_EQ("-1234.5", FormatGeneral(value));
}

// The 9.968e-206 row takes the path where the estimate is one too high: its
// binary exponent is -681, and floor(-681 * 19728 / 65536) + 1 = -204, one
// above the decimal exponent -205 it ends with.
TEST_F(FormatTable, ExponentEstimateOneTooHigh) {
    Extended value = Nearest("9.968e-206");
    ASSERT_EQ(16383 - 681, value.biasedExponent());
    EXPECT_EQ(-204, ((-681 * 19728) >> 16) + 1);
    EXPECT_EQ(-205, ToDecimalForm(value, 15).E);
    // The whole first digit survives: 18 raw digits, not 17.
    EXPECT_STREQ("9968", ToDecimalForm(value, 18).digits);
}

// Finite values leave no fault flag behind; the non-fault flags (inexact,
// underflow, denormal) are nobody's business.
TEST_F(FormatTable, FiniteValuesLeaveNoFaultFlag) {
    constexpr std::uint16_t kFaults = fpu::kInvalid | fpu::kZeroDivide | fpu::kOverflow;
    for (const Row& row : Rows()) {
        fpu::ClearFlags();
        std::string text = FormatGeneral(row.value);
        EXPECT_EQ(0, fpu::Flags() & kFaults) << row.name;
    }
    fpu::ClearFlags();
}

// Digit counts other than 15, the raw 18 digits, and the roundings between them.
struct PRow {
    const char* name;
    Extended value;
    int P;
    int E;
    const char* digits;
};

TEST(DecimalFormPrecision, OtherDigitCounts) {
    const PRow rows[] = {
        // 99.5 exact: "995" rounds at the third digit, all nines carry to "1", E + 1.
        {"99.5, P 2", Nearest("99.5"), 2, 3, "1"},
        {"0.125, P 2", Nearest("0.125"), 2, 0, "13"},
        {"-98.4, P 2", Nearest("-98.4"), 2, 2, "98"},
        {"0.101, P 2 (trailing zero dropped)", Nearest("0.101"), 2, 0, "1"},
        {"2^63, P 17", Bits(0, 0x403E, 0x8000000000000000), 17, 19, "92233720368547758"},
        {"2^63, P 18 (…580.8 rounds to …581)", Bits(0, 0x403E, 0x8000000000000000), 18, 19, "922337203685477581"},
        // 99999999999999999.5 exact: N = 999999999999999995; at 17 digits all nines carry.
        {"99999999999999999.5, P 17", Nearest("99999999999999999.5"), 17, 18, "1"},
        {"99999999999999999.5, P 18", Nearest("99999999999999999.5"), 18, 17, "999999999999999995"},
        {"1.5, P 18", Nearest("1.5"), 18, 1, "15"},
        // Step 3's rounding, ties to even: …998.5 stays …998; …999.5 reaches 10^18.
        {"999999999999999998.5, P 18", Nearest("999999999999999998.5"), 18, 18, "999999999999999998"},
        {"999999999999999999.5, P 18", Nearest("999999999999999999.5"), 18, 19, "1"},
        // The estimate is one too low for [10^19, 2^64): N / 10 rounds ties to even.
        {"10000000000000000150 bits, P 18", Bits(0, 0x403E, 10000000000000000150u), 18, 20, "100000000000000002"},
        {"10000000000000000250 bits, P 18", Bits(0, 0x403E, 10000000000000000250u), 18, 20, "100000000000000002"},
        {"10000000000000000350 bits, P 18", Bits(0, 0x403E, 10000000000000000350u), 18, 20, "100000000000000004"},
        // The raw digits behind the double rounding: …4999 became …500 at 18 digits.
        {"0.1234567890123454999, P 18", Nearest("0.1234567890123454999"), 18, 0, "1234567890123455"},
        {"1.0000000000000049, P 17", Nearest("1.0000000000000049"), 17, 1, "10000000000000049"},
        {"largest finite, P 17", test::LargestFinite(), 17, 4933, "11897314953572318"},
        {"smallest normal, P 2", test::SmallestNormal(), 2, -4931, "34"},
        {"999999999999999, P 2", Nearest("999999999999999"), 2, 16, "1"},
    };
    for (const PRow& row : rows) {
        DecimalForm form = ToDecimalForm(row.value, row.P);
        EXPECT_EQ(row.E, form.E) << row.name;
        EXPECT_STREQ(row.digits, form.digits) << row.name;
    }
}

// The digit count is checked in every build: any count but 2 to 18 is the
// range check error, before the buffer of 18 digits could be overrun.
TEST(DecimalFormPrecision, CountsOutsideTwoToEighteenAreARangeError) {
    for (int P : {-1, 0, 1, 19, 64}) {
        try {
            (void)ToDecimalForm(Nearest("0.125"), P);
            ADD_FAILURE() << "P = " << P << " was taken";
        } catch (const ERangeError& error) {
            EXPECT_EQ(error.Message(), "Range check error") << "P = " << P;
        }
    }
}

// The text with other digit counts: the same layout (plain from 0.0001 up to
// 1e15) around the decimal forms above.
TEST(FormatGeneralDigits, TheLayoutWithOtherCounts) {
    struct DRow {
        const char* name;
        Extended value;
        int digits;
        const char* text;  // under "."
    };
    const DRow rows[] = {
        {"1/3, 18", Quotient(1, 3), 18, "0.333333333333333333"},
        {"2^63, 18", Bits(0, 0x403E, 0x8000000000000000), 18, "9.22337203685477581E18"},
        {"1.5, 18", Nearest("1.5"), 18, "1.5"},
        {"99999999999999999.5, 18", Nearest("99999999999999999.5"), 18, "9.99999999999999995E16"},
        {"0.1234567890123454999, 18", Nearest("0.1234567890123454999"), 18, "0.1234567890123455"},
        {"-1e-5, 18", Nearest("-1e-5"), 18, "-1E-5"},
        {"-98.4, 2", Nearest("-98.4"), 2, "-98"},
        {"0.125, 2", Nearest("0.125"), 2, "0.13"},
        {"99.5, 2", Nearest("99.5"), 2, "100"},
        {"999999999999999, 2", Nearest("999999999999999"), 2, "1E15"},
        {"100/7, 6", Quotient(100, 7), 6, "14.2857"},
    };
    for (char separator : {'.', ','}) {
        SetDecimalSeparator(separator);
        for (const DRow& row : rows) {
            std::string expected = row.text;
            std::replace(expected.begin(), expected.end(), '.', separator);
            EXPECT_EQ(FormatGeneral(row.value, row.digits), expected) << row.name;
        }
        for (const Row& row : Rows()) EXPECT_EQ(FormatGeneral(row.value, 15), FormatGeneral(row.value)) << row.name;
    }
    SetDecimalSeparator('.');
    for (int digits : {1, 19}) EXPECT_THROW(FormatGeneral(Nearest("1.5"), digits), ERangeError) << digits;
}

// Unnormals (integer bit clear, exponent field not 0 or 32767) never come out of
// arithmetic; they are written as the number their bits denote, and as "0" when
// that number lies below the normal range.
TEST(DecimalFormPrecision, UnnormalsAreWrittenAsTheirValue) {
    struct URow {
        Extended value;
        const char* text;
    };
    const URow rows[] = {
        {Bits(0, 0x3FFF, 0x4000000000000000), "0.5"},   // 0.5 * 2^0
        {Bits(1, 0x4000, 0x6000000000000000), "-1.5"},  // 0.75 * 2^1
        {Bits(0, 0x3FFF, 0x0000000000000001), "1.0842021724855E-19"},  // 2^-63: 1.08420217248550|44
        {Bits(0, 0x7FFE, 0x7FFFFFFFFFFFFFFF), "5.94865747678616E4931"},
        {Bits(0, 0x0001, 0x4000000000000000), "0"},  // below the normal range
        {Bits(0, 0x0040, 0x0000000000000001), "3.36210314311209E-4932"},  // 2^-16382 exactly
        {Bits(0, 0x003F, 0x0000000000000001), "0"},
        {Bits(1, 0x1234, 0), "0"},  // pseudo-zero
        {Bits(0, 0x7FFE, 0), "0"},
    };
    for (const URow& row : rows) {
        fpu::ClearFlags();
        std::string text = FormatGeneral(row.value);
        EXPECT_EQ(row.text, text) << test::Describe(row.value);
        EXPECT_EQ(0, fpu::Flags() & (fpu::kInvalid | fpu::kZeroDivide | fpu::kOverflow));
    }
    fpu::ClearFlags();
}

#if SIMPS_EXTENDED_X87
TEST(FormatControlWord, TheProgramsWordWhateverTheCallersUnitHas) {
    // At 53-bit precision the decimal form of this value loses its last digit.
    const Extended value = Nearest("1.000000000000005");
    std::string text, third;
    DecimalForm form;
    const std::uint16_t after = test::RunUnderUnitWord(test::kDoubleRoundingUpWord, [&] {
        text = FormatGeneral(value);
        third = FormatGeneral(Quotient(1, 3));
        form = ToDecimalForm(value, 18);
    });
    EXPECT_EQ(text, "1.00000000000001");
    EXPECT_EQ(third, FormatGeneral(Quotient(1, 3)));
    EXPECT_STREQ(form.digits, ToDecimalForm(value, 18).digits);
    EXPECT_EQ(after, test::kDoubleRoundingUpWord) << "the caller's word is back";
}
#endif

}  // namespace
}  // namespace simps
