// Random texts against the MPFR references: the nearest extended value where
// the operation sequence rounds at most once, and the model of the sequence
// itself everywhere else.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "parse/MpfrReference.h"
#include "parse/ParseSupport.h"

namespace simps::test {
namespace {

// One random number text with its parts.
struct RandomNumber {
    std::string text;
    bool negative = false;
    std::string digits;  // integer and fraction digits together
    long long n = 0;     // total exponent
    long long x = 0;     // the exponent as written
};

class TextMaker {
public:
    explicit TextMaker(std::uint64_t seed) : rng_(seed) {}

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(int percent) { return Uniform(0, 99) < percent; }
    std::string Digits(int count) {
        std::string s;
        for (int i = 0; i < count; ++i) s += static_cast<char>('0' + Uniform(0, 9));
        return s;
    }

    // `significant` digits (the first non-zero unless it is the only one may be
    // anything), after up to a few leading zeros, split anywhere by the separator,
    // with an exponent chosen so that the total exponent is `n`.
    RandomNumber Make(int significant, long long n, char separator) {
        RandomNumber r;
        std::string digits = Digits(significant);
        if (significant > 0 && Chance(90)) digits[0] = static_cast<char>('1' + Uniform(0, 8));
        digits = std::string(static_cast<std::size_t>(Uniform(0, 3)), '0') + digits;
        const int split = Uniform(0, static_cast<int>(digits.size()));
        const std::string integer = digits.substr(0, static_cast<std::size_t>(split));
        const std::string fraction = digits.substr(static_cast<std::size_t>(split));
        const long long x = n + static_cast<long long>(fraction.size());
        const bool withSeparator = !fraction.empty() || integer.empty() || Chance(20);

        r.negative = Chance(40);
        r.digits = digits;
        r.n = n;
        r.x = x;
        r.text = std::string(static_cast<std::size_t>(Chance(10) ? Uniform(1, 3) : 0), ' ');
        if (r.negative)
            r.text += '-';
        else if (Chance(20))
            r.text += '+';
        r.text += integer;
        if (withSeparator) r.text += separator;
        r.text += fraction;
        if (x != 0 || Chance(30)) {
            r.text += Chance(50) ? 'e' : 'E';
            if (x < 0)
                r.text += '-';
            else if (Chance(30))
                r.text += '+';
            r.text += std::string(static_cast<std::size_t>(Chance(10) ? Uniform(1, 2) : 0), '0');
            r.text += std::to_string(x < 0 ? -x : x);
        }
        r.text += std::string(static_cast<std::size_t>(Chance(10) ? Uniform(1, 3) : 0), ' ');
        return r;
    }

private:
    std::mt19937_64 rng_;
};

class RandomTexts : public ::testing::TestWithParam<char> {};

TEST_P(RandomTexts, AtMostNineteenDigitsAndSmallExponentsGiveTheNearestValue) {
    SeparatorScope scope(GetParam());
    TextMaker maker(0x5EED0001u + static_cast<unsigned char>(GetParam()));
    int compared = 0;
    for (int i = 0; i < 20000; ++i) {
        const RandomNumber r = maker.Make(maker.Uniform(1, 19), maker.Uniform(-27, 27), GetParam());
        SCOPED_TRACE(Show(r.text));
        const std::string decimal = (r.negative ? "-" : "") + r.digits + "e" + std::to_string(r.n);
        const Extended expected = NearestExtended(decimal);
        Extended value;
        ASSERT_TRUE(TryScanNumber(r.text, value));
        ASSERT_TRUE(SameBits(expected, value)) << decimal;
        ++compared;
    }
    EXPECT_TRUE(FpuIsStandard());
    EXPECT_EQ(20000, compared);
}

TEST_P(RandomTexts, AnyLengthAndExponentFollowTheOperationSequence) {
    SeparatorScope scope(GetParam());
    TextMaker maker(0x5EED0002u + static_cast<unsigned char>(GetParam()));
    int accepted = 0, rejected = 0, subnormal = 0, unreadExponent = 0;
    for (int i = 0; i < 20000; ++i) {
        // Mostly ordinary lengths, sometimes long ones; exponents across the whole
        // range, with extra weight near its ends (top magnitude 10^(significant - 1 + n)).
        const int significant = maker.Chance(90) ? maker.Uniform(1, 45) : maker.Uniform(46, 400);
        const int band = maker.Uniform(0, 99);
        const long long n = band < 15   ? maker.Uniform(-5200, 4999)
                            : band < 30 ? maker.Uniform(-4952, -4930) - (significant - 1)
                            : band < 45 ? maker.Uniform(4925, 4935) - (significant - 1)
                                        : maker.Uniform(-4900, 4900) - significant / 2;
        const RandomNumber r = maker.Make(significant, n, GetParam());
        SCOPED_TRACE(Show(r.text));
        Extended value;
        const bool ok = TryScanNumber(r.text, value);
        EXPECT_TRUE(FpuIsStandard());
        if (r.x > 4999 || r.x < -4999) {  // the exponent is not read whole
            ASSERT_FALSE(ok);
            ++unreadExponent;
            continue;
        }
        const SequenceResult model = SequenceValue(r.negative, r.digits, r.n);
        ASSERT_EQ(!model.overflowed, ok);
        if (!ok) {
            ++rejected;
            continue;
        }
        ++accepted;
        if (value.biasedExponent() == 0 && value.significand() != 0) ++subnormal;
        ASSERT_TRUE(SameBits(model.value, value));
    }
    // The sample reaches every region it is meant to.
    EXPECT_GT(accepted, 10000);
    EXPECT_GT(rejected, 500);
    EXPECT_GT(subnormal, 500);
    EXPECT_GT(unreadExponent, 100);
}

INSTANTIATE_TEST_SUITE_P(Separators, RandomTexts, ::testing::Values('.', ','),
                         [](const ::testing::TestParamInfo<char>& info) {
                             return info.param == '.' ? std::string("Point") : std::string("Comma");
                         });

TEST(ReferenceModel, AgreesWithTheTabulatedBits) {
    // The model reproduces the values the operation sequence is known to give,
    // including those that differ from the nearest value.
    const struct {
        std::string digits;
        long long n;
        Extended expected;
    } rows[] = {
        {"1", -30, Bits(0, 0x3F9B, 0xA2425FF75E14FC31)},
        {"1", 33, Bits(0, 0x406C, 0xC5371912364CE306)},
        {"732122330792440268599", 0, Bits(0, 0x4044, 0x9EC0F4139F19BA1C)},
        {"1", -4940, Bits(0, 0x0000, 0x0000000663278E62)},
        {Cat("1", std::string(4120, '0')), -5119, Bits(0, 0x3308, 0xA82D35EAD2C5997F)},
        {"118973149535723176502", 4912, Bits(0, 0x7FFE, 0xFFFFFFFFFFFFFFFC)},
    };
    for (const auto& row : rows) {
        const SequenceResult model = SequenceValue(false, row.digits, row.n);
        ASSERT_FALSE(model.overflowed);
        EXPECT_TRUE(SameBits(row.expected, model.value)) << row.n;
    }
    EXPECT_TRUE(SequenceValue(false, "1", 4933).overflowed);
    EXPECT_TRUE(SameBits(Bits(0, 0x3F9B, 0xA2425FF75E14FC32), NearestExtended("1e-30")));
    EXPECT_TRUE(SameBits(Bits(0, 0x4044, 0x9EC0F4139F19BA1D), NearestExtended("732122330792440268599")));
}

}  // namespace
}  // namespace simps::test
