// The exact module's rationals against Boost's cpp_rational, an independent
// implementation: the same lowest terms after every operation, and the same
// gcd, on operands from one bit to tens of thousands, where one is much
// longer than the other (the case its gcd takes a shortcut for), both are
// long, or powers of two make up most of them.

#include <gtest/gtest.h>

#include <boost/multiprecision/cpp_int.hpp>

#include <string>
#include <vector>

#include "exact/Rational.h"
#include "support/Random.h"

namespace simps {
namespace {

namespace mp = boost::multiprecision;
using exact::Integer;
using exact::Rational;

// A number of `bits` bits (at least 1): random bits under a top bit.
Integer Bits(test::Random& random, unsigned bits) {
    Integer n = 1;
    for (unsigned done = 1; done < bits; done += 64) {
        const unsigned take = std::min(64u, bits - done);
        n = (n << take) | Integer(random.Next() >> (64 - take));
    }
    return n;
}

struct Shape {
    const char* name;
    unsigned first, second, common, twos;  // bits of each cofactor and of the common factor; shared power of two
};

const Shape kShapes[] = {
    {"one bit beside 33000", 1, 33000, 1, 0},
    {"2 bits beside 33000, common 2^16000", 2, 33000, 1, 16000},
    {"64 beside 32000, common 100 bits", 64, 32000, 100, 0},
    {"65 beside 20000, common 64 bits and 2^300", 65, 20000, 64, 300},
    {"both 3000 bits, common 1000", 3000, 3000, 1000, 0},
    {"both 200 bits", 200, 200, 1, 5},
    {"equal", 500, 500, 500, 0},
};

TEST(ExactRational, GcdAgreesWithBoostOnOperandsOfEverySize) {
    test::Random random{0x6CD};
    for (const Shape& s : kShapes) {
        for (int round = 0; round < 3; ++round) {
            const Integer common = Bits(random, s.common) << s.twos;
            const Integer a = Bits(random, s.first) * common;
            const Integer b = std::string(s.name) == "equal" ? a : Integer(Bits(random, s.second) * common);
            EXPECT_EQ(exact::GreatestCommonDivisor(a, b), mp::gcd(a, b)) << s.name;
            EXPECT_EQ(exact::GreatestCommonDivisor(b, a), mp::gcd(a, b)) << s.name;
        }
    }
    EXPECT_EQ(exact::GreatestCommonDivisor(0, Integer(12)), 12);
    EXPECT_EQ(exact::GreatestCommonDivisor(Integer(12), 0), 12);
    EXPECT_EQ(exact::GreatestCommonDivisor(0, 0), 0);
}

void ExpectSame(const Rational& ours, const mp::cpp_rational& boost, const std::string& what) {
    EXPECT_EQ(ours.Numerator(), mp::numerator(boost)) << what;
    EXPECT_EQ(ours.Denominator(), mp::denominator(boost)) << what;
}

TEST(ExactRational, ArithmeticEndsInTheSameLowestTermsAsBoost) {
    test::Random random{0x9A7};
    // Numerators and denominators of a shape's sizes, of either sign; the
    // values' common factors meet in sums, products and quotients.
    for (const Shape& s : kShapes) {
        const Integer common = Bits(random, s.common) << s.twos;
        const Integer n1 = Bits(random, s.first) * common, d1 = Bits(random, s.second) * 3;
        const Integer n2 = -Integer(Bits(random, s.second) * 3), d2 = Bits(random, s.first) * common;
        const Rational x(n1, d1), y(n2, d2);
        const mp::cpp_rational bx(n1, d1), by(n2, d2);
        ExpectSame(x, bx, std::string(s.name) + ": x");
        ExpectSame(-y, -by, std::string(s.name) + ": -y");
        ExpectSame(x + y, bx + by, std::string(s.name) + ": x + y");
        ExpectSame(x - y, bx - by, std::string(s.name) + ": x - y");
        ExpectSame(x + x, bx + bx, std::string(s.name) + ": x + x");
        ExpectSame(x - x, bx - bx, std::string(s.name) + ": x - x");
        ExpectSame(x * y, bx * by, std::string(s.name) + ": x y");
        ExpectSame(x / y, bx / by, std::string(s.name) + ": x / y");
        ExpectSame(y / x, by / bx, std::string(s.name) + ": y / x");
        EXPECT_EQ(x < y, bx < by) << s.name;
        EXPECT_EQ(x == y, bx == by) << s.name;
        EXPECT_EQ((x * y).sign(), mp::cpp_rational(bx * by).sign()) << s.name;
    }
}

TEST(ExactRational, ConstructionReducesAndPutsTheSignAbove) {
    const std::vector<std::pair<Rational, mp::cpp_rational>> cases = {
        {Rational(Integer(6), Integer(-4)), mp::cpp_rational(-3, 2)},
        {Rational(Integer(0), Integer(-7)), mp::cpp_rational(0)},
        {Rational(Integer(-5), Integer(-10)), mp::cpp_rational(1, 2)},
        {Rational(0.75), mp::cpp_rational(3, 4)},
        {Rational(-0x1p-1074), mp::cpp_rational(Integer(-1), Integer(1) << 1074)},
        {Rational(0x1.fffffffffffffp1023), mp::cpp_rational(Integer((Integer(1) << 53) - 1) << 971)},
        {Rational(3) / Rational(-6), mp::cpp_rational(-1, 2)},
    };
    for (const auto& [ours, boost] : cases) ExpectSame(ours, boost, mp::cpp_rational(boost).str());
}

}  // namespace
}  // namespace simps
