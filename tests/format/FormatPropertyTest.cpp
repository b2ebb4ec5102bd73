// Properties of the text over random bit patterns from the whole exponent range,
// and the digits checked against MPFR's exact decimal expansion.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "format/FormatTestValues.h"
#include "numeric/DecimalSeparator.h"
#include "numeric/Errors.h"
#include "numeric/FormatGeneral.h"
#include "numeric/Fpu.h"
#include "numeric/TextToNumber.h"

namespace simps {
namespace {

using test::Bits;

// A random sign and significand with the given exponent field; the integer bit
// is set for every normal value, left random for 0 and 32767.
Extended RandomValue(std::mt19937_64& random, std::uint16_t biasedExponent) {
    std::uint64_t significand = random();
    bool sign = (random() & 1) != 0;
    if (biasedExponent != 0 && biasedExponent != 0x7FFF) significand |= 0x8000000000000000u;
    return Bits(sign ? 1 : 0, biasedExponent, significand);
}

std::uint16_t RandomExponent(std::mt19937_64& random, std::uint16_t low, std::uint16_t high) {
    return static_cast<std::uint16_t>(std::uniform_int_distribution<int>(low, high)(random));
}

// The 15-digit string as an integer, zeros filled in at the end.
std::int64_t FifteenDigits(const DecimalForm& form) {
    char padded[16] = "000000000000000";
    std::memcpy(padded, form.digits, std::strlen(form.digits));
    return std::strtoll(padded, nullptr, 10);
}

// The text of a value within a few units of the 15th digit of the smallest
// normal value (3.36210314311209E-4932) or of the largest finite one
// (1.18973149535723E4932) may lie outside the normal range.
bool NearTheLimits(const DecimalForm& form) {
    if (form.E == -4931) return std::llabs(FifteenDigits(form) - 336210314311209) <= 3;
    if (form.E == 4933) return std::llabs(FifteenDigits(form) - 118973149535723) <= 3;
    return false;
}

// Checks the layout of `text` against its decimal form, and that it parses
// back to a value with the same text. Returns false after reporting a failure.
::testing::AssertionResult WellFormedAndParsesBack(Extended value) {
    const std::string text = FormatGeneral(value);
    const DecimalForm form = ToDecimalForm(value, 15);
    const char separator = DecimalSeparator();
    auto fail = [&]() {
        return ::testing::AssertionFailure() << test::Describe(value) << " gives \"" << text << "\": ";
    };

    if (text.size() > 23) return fail() << "longer than 23 characters";
    const std::size_t length = std::strlen(form.digits);
    if (length > 15) return fail() << "more than 15 digits";
    if (form.E == DecimalForm::kInfinity) return text == "INF" ? ::testing::AssertionSuccess() : fail() << "not INF";
    if (form.E == DecimalForm::kNaN) return text == "NAN" ? ::testing::AssertionSuccess() : fail() << "not NAN";
    if (value.biasedExponent() == 0) return text == "0" ? ::testing::AssertionSuccess() : fail() << "not 0";
    if (length == 0 || form.digits[0] == '0' || form.digits[length - 1] == '0')
        return fail() << "digit string \"" << form.digits << "\"";

    const bool scientific = form.E > 15 || form.E < -3;
    const std::size_t marker = text.find('E');
    if (scientific != (marker != std::string::npos)) return fail() << "wrong notation for E = " << form.E;
    const std::string mantissa = text.substr(0, marker);
    const std::size_t point = mantissa.find(separator);
    if (point != std::string::npos) {
        if (point + 1 == mantissa.size()) return fail() << "separator without fraction digits";
        if (mantissa.back() == '0') return fail() << "trailing zero";
    }

    Extended parsed;
    bool overflowed = false;
    try {
        parsed = TextToNumber(text);
    } catch (const EConvertError&) {
        overflowed = true;
    }
    if (NearTheLimits(form) && (overflowed || parsed.biasedExponent() == 0)) return ::testing::AssertionSuccess();
    if (overflowed) return fail() << "does not parse";
    const std::string again = FormatGeneral(parsed);
    if (again != text) return fail() << "parses to " << test::Describe(parsed) << ", which gives \"" << again << "\"";
    return ::testing::AssertionSuccess();
}

TEST(FormatProperties, RandomBitPatternsRoundTrip) {
    std::mt19937_64 random(20240611);
    constexpr int kCount = 300000;
    int failures = 0;
    for (int i = 0; i < kCount && failures < 10; ++i) {
        Extended value = RandomValue(random, RandomExponent(random, 0, 0x7FFF));
        ::testing::AssertionResult result = WellFormedAndParsesBack(value);
        if (!result) {
            ADD_FAILURE() << result.message();
            ++failures;
        }
    }
}

// Magnitudes from 1e-6 to 1e18, where both notations and the boundaries
// between them lie, under a separator that is not ".".
TEST(FormatProperties, PlainRangeRoundTripsUnderComma) {
    SetDecimalSeparator(',');
    std::mt19937_64 random(7);
    int failures = 0;
    for (int i = 0; i < 50000 && failures < 10; ++i) {
        Extended value = RandomValue(random, RandomExponent(random, 16383 - 20, 16383 + 60));
        ::testing::AssertionResult result = WellFormedAndParsesBack(value);
        if (!result) {
            ADD_FAILURE() << result.message();
            ++failures;
        }
    }
    SetDecimalSeparator('.');
}

// Sweeps across the last texts of the normal range at both ends. The values
// just above 2^-16382 are written "3.36210314311209E-4932", below the normal
// range; the rest must parse back to their own text.
TEST(FormatProperties, TheLimitsOfTheRange) {
    int belowRange = 0;
    for (std::uint64_t k = 0; k < 30000; k += 97) {
        Extended low = Bits(0, 0x0001, 0x8000000000000000u + k);
        Extended high = Bits(1, 0x7FFE, 0xFFFFFFFFFFFFFFFFu - k);
        EXPECT_TRUE(WellFormedAndParsesBack(low));
        EXPECT_TRUE(WellFormedAndParsesBack(high));
        if (FormatGeneral(low) == "3.36210314311209E-4932") ++belowRange;
        else EXPECT_EQ("3.3621031431121E-4932", FormatGeneral(low));
        EXPECT_EQ("-1.18973149535723E4932", FormatGeneral(high));
    }
    EXPECT_GT(belowRange, 0);
}

TEST(FormatProperties, RandomFiniteValuesLeaveNoFaultFlag) {
    std::mt19937_64 random(99);
    for (int i = 0; i < 20000; ++i) {
        Extended value = RandomValue(random, RandomExponent(random, 0, 0x7FFE));
        fpu::ClearFlags();
        std::string text = FormatGeneral(value);
        ASSERT_EQ(0, fpu::Flags() & (fpu::kInvalid | fpu::kZeroDivide | fpu::kOverflow)) << test::Describe(value);
    }
    fpu::ClearFlags();
}

// Independent check of the digits against exact arithmetic.
//
// N is computed with the table-based scaling, whose factors and up to three
// operations are each rounded, and the estimate may be one too low, so that N
// comes from a 19-digit integer divided by 10. Altogether N lies within one unit
// of the 18-digit integer nearest to the exact value. The 15 digits then follow
// from N's digits 16 to 18 being 500 or more. So, with the exact value written
// as digits d1 d2 d3 ... (MPFR, truncated to 25 digits) and its exact decimal
// exponent, the text's digits must be d1 ... d15 rounded up when d16 ... >= 5
// (ties away from zero, as the rounding at digit 16 does), except when the exact
// digits 16 onwards lie within two units of the 18th digit of the midpoint
// 5000...; there the specified double rounding, or the last bit of the scaling,
// may legitimately decide the other way. Those cases are skipped and counted:
// they must stay rare (about 0.4% of random values).
struct Reference {
    int E;
    std::string digits;
    bool nearMidpoint;
};

Reference ExactReference(Extended value) {
    test::ExtendedRange range;
    mpfr_t x;
    mpfr_init2(x, 64);
    test::SetMpfr(x, Abs(value));  // exact
    mpfr_exp_t exponent = 0;
    char* text = mpfr_get_str(nullptr, &exponent, 10, 25, x, MPFR_RNDZ);
    mpfr_clear(x);
    std::string exact(text);
    mpfr_free_str(text);

    Reference reference;
    reference.E = static_cast<int>(exponent);
    const long long tail = std::atoll(exact.substr(15, 10).c_str());  // digits 16 to 25
    reference.nearMidpoint = std::llabs(tail - 5000000000LL) < 2 * 10000000LL;
    char digits[16] = {};
    std::memcpy(digits, exact.data(), 15);
    int length = 15;
    if (exact[15] >= '5') {
        int i = 14;
        while (i >= 0 && digits[i] == '9') --i;
        if (i < 0) {
            digits[0] = '1';
            length = 1;
            ++reference.E;
        } else {
            ++digits[i];
            length = i + 1;
        }
    }
    while (length > 0 && digits[length - 1] == '0') --length;
    digits[length] = '\0';
    reference.digits = digits;
    return reference;
}

void CheckDigitsAgainstExact(std::mt19937_64& random, std::uint16_t low, std::uint16_t high, int count) {
    int skipped = 0;
    int failures = 0;
    for (int i = 0; i < count && failures < 10; ++i) {
        Extended value = RandomValue(random, RandomExponent(random, low, high));
        Reference reference = ExactReference(value);
        if (reference.nearMidpoint) {
            ++skipped;
            continue;
        }
        DecimalForm form = ToDecimalForm(value, 15);
        if (form.E != reference.E || reference.digits != form.digits) {
            ADD_FAILURE() << test::Describe(value) << ": E " << form.E << " digits " << form.digits
                          << ", exact gives E " << reference.E << " digits " << reference.digits;
            ++failures;
        }
    }
    EXPECT_LT(skipped, count / 100);
}

TEST(FormatDigits, MatchExactRoundingOverTheWholeRange) {
    std::mt19937_64 random(31337);
    CheckDigitsAgainstExact(random, 1, 0x7FFE, 100000);
}

TEST(FormatDigits, MatchExactRoundingNearOne) {
    std::mt19937_64 random(4242);
    CheckDigitsAgainstExact(random, 16383 - 70, 16383 + 70, 50000);
}

}  // namespace
}  // namespace simps
