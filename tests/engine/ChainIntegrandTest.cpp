// The software backend's one-chain integrand against the same operations done
// one by one with the software arithmetic's general operations: where the
// chain settles a point, the bits and the flags are the same; where it cannot,
// it says so and the general operations take over. The general operations are
// themselves checked against the x87 unit by the numeric tests.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/ChainIntegrand.h"
#include "numeric/SoftExtended.h"
#include "support/Random.h"
#include "support/SoftExtendedCases.h"

namespace simps {
namespace {

using soft::Bits;

// Integrand() and the weight 2^scale on the general operations, flags ORed into `flags`.
Bits General(const Bits k[8], Bits x, int scale, std::uint16_t& flags) {
    const auto cubic = [&](const Bits* a) {
        Bits v = soft::Mul(a[0], x, flags);
        v = soft::Add(v, a[1], flags);
        v = soft::Mul(v, x, flags);
        v = soft::Add(v, a[2], flags);
        v = soft::Mul(v, x, flags);
        return soft::Add(v, a[3], flags);
    };
    const Bits n = cubic(k), d = cubic(k + 4);
    const Bits q = soft::Div(n, d, flags);
    if (scale == 0) return q;
    return soft::Mul(q, soft_test::B(0, static_cast<std::uint16_t>(0x3FFF + scale), 0x8000000000000000), flags);
}

// A value of the kinds the calculator meets: zero of either sign (often, as
// in the usual low-degree problems), small integers, values within 2^+-8, and
// now and then the ends of the range (huge, tiny, subnormal) where the chain
// must give way.
Bits Value(test::Random& random, bool allowZero) {
    const auto sign = static_cast<int>(random.Next() & 1);
    const std::uint64_t sig = random.Next() | 0x8000000000000000;
    switch (random.Next() % 16) {
        case 0:
        case 1:
        case 2:
        case 3:
            if (allowZero) return soft_test::B(sign, 0, 0);
            [[fallthrough]];
        case 4:
        case 5: {
            const std::uint64_t m = random.Next() % 10 + 1;
            const int top = 63 - __builtin_clzll(m);
            return soft_test::B(sign, static_cast<std::uint16_t>(0x3FFF + top), m << (63 - top));
        }
        case 6: return soft_test::B(sign, static_cast<std::uint16_t>(0x7FFE - random.Next() % 40), sig);
        case 7: return soft_test::B(sign, static_cast<std::uint16_t>(1 + random.Next() % 40), sig);
        case 8: return soft_test::B(sign, 0, sig >> (1 + random.Next() % 63));  // subnormal
        default: return soft_test::B(sign, static_cast<std::uint16_t>(0x3FFF - 8 + random.Next() % 17), sig);
    }
}

Extended ToExtended(Bits b) {
    return Extended::FromBits((b.signExponent & 0x8000) != 0, b.signExponent & 0x7FFF, b.significand);
}

// Each point is also tried as the second of a pair with the point before it
// (WeightedPair): where the pair settles, both values and the flags of both.
TEST(ChainIntegrand, GivesTheBitsAndFlagsOfTheGeneralOperationsOrGivesWay) {
    test::Random random(0x5EED34);
    std::int64_t settled = 0, declined = 0, failures = 0, pairsSettled = 0, pairsDeclined = 0;
    constexpr int kProblems = 20000, kPointsEach = 50;
    for (int p = 0; p < kProblems && failures < 10; ++p) {
        Bits k[8];
        for (Bits& b : k) b = Value(random, true);
        const engine::Coefficients coefficients{ToExtended(k[0]), ToExtended(k[1]), ToExtended(k[2]),
                                                ToExtended(k[3]), ToExtended(k[4]), ToExtended(k[5]),
                                                ToExtended(k[6]), ToExtended(k[7])};
        const engine::ChainIntegrand chain(coefficients);
        Bits before{}, expectedBefore{};
        int scaleBefore = 0;
        std::uint16_t flagsBefore = 0;
        for (int i = 0; i < kPointsEach && failures < 10; ++i) {
            const Bits x = Value(random, i % 10 == 0);
            const int scale = i % 3;
            std::uint16_t expectedFlags = 0, flags = 0;
            const Bits expected = General(k, x, scale, expectedFlags);
            if (i > 0) {
                Bits out1{}, out2{};
                std::uint16_t pairFlags = 0;
                if (!chain.WeightedPair(before, scaleBefore, x, scale, out1, out2, pairFlags)) {
                    ++pairsDeclined;
                } else {
                    ++pairsSettled;
                    if (out1.significand != expectedBefore.significand ||
                        out1.signExponent != expectedBefore.signExponent || out2.significand != expected.significand ||
                        out2.signExponent != expected.signExponent || pairFlags != (flagsBefore | expectedFlags)) {
                        ++failures;
                        ADD_FAILURE() << "problem " << p << " pair " << soft_test::Show(before) << ", "
                                      << soft_test::Show(x) << ": expected " << soft_test::Show(expectedBefore)
                                      << ", " << soft_test::Show(expected) << " flags "
                                      << (flagsBefore | expectedFlags) << ", got " << soft_test::Show(out1) << ", "
                                      << soft_test::Show(out2) << " flags " << pairFlags;
                    }
                }
            }
            before = x, expectedBefore = expected, scaleBefore = scale, flagsBefore = expectedFlags;
            Bits out{};
            if (!chain.Weighted(x, scale, out, flags)) {
                ++declined;
                continue;
            }
            ++settled;
            if (out.significand != expected.significand || out.signExponent != expected.signExponent ||
                flags != expectedFlags) {
                ++failures;
                ADD_FAILURE() << "problem " << p << " x " << soft_test::Show(x) << " scale " << scale << ": expected "
                              << soft_test::Show(expected) << " flags " << expectedFlags << ", got "
                              << soft_test::Show(out) << " flags " << flags;
            }
        }
    }
    // Both ways are taken often, so both are tried.
    EXPECT_GT(settled, kProblems * kPointsEach / 10);
    EXPECT_GT(declined, kProblems * kPointsEach / 10);
    EXPECT_GT(pairsSettled, kProblems * kPointsEach / 20);
    EXPECT_GT(pairsDeclined, kProblems * kPointsEach / 10);
}

}  // namespace
}  // namespace simps
