// The engine against the straightforward implementation of Reference.h: the
// same bits for random inputs and counts, whichever way the engine takes its
// operands, and a fault exactly where the plain computation meets one.

#include <cstdint>
#include <random>
#include <vector>

#include "EngineTestSupport.h"
#include "Reference.h"
#include "numeric/PowerOfTen.h"

namespace simps {
namespace {

using test::Inputs;
using test::SameBits;

class RandomInputs {
public:
    explicit RandomInputs(std::uint64_t seed) : gen_(seed) {}

    // A value that is a double (0, small integers, binary fractions).
    long double DoubleValue() {
        switch (Pick(4)) {
            case 0: return 0;
            case 1: return static_cast<long double>(Pick(19)) - 9;
            case 2: return (static_cast<long double>(Pick(2001)) - 1000) / 64;
            default: return Sign() * static_cast<long double>(Pick(1000) + 1) * 0x1p-30L;
        }
    }
    // A value that is not a double: a decimal fraction or a full 64-bit significand.
    long double ExtendedValue() {
        volatile long double ten = 10;
        switch (Pick(3)) {
            case 0: return (static_cast<long double>(Pick(2001)) - 1000) / ten + 0.1L / ten;
            case 1: return Sign() * static_cast<long double>(gen_() | 1) * 0x1p-64L *
                           ScaleByPowerOfTen(1, static_cast<std::int32_t>(Pick(9)) - 4).value();
            default: return Sign() / (static_cast<long double>(Pick(97)) + 3);
        }
    }
    // Beyond the double range (the portable loop).
    long double WideValue() {
        return Sign() * ScaleByPowerOfTen(static_cast<long double>(Pick(9) + 1), Pick(2) ? 400 : -400).value();
    }

    // Coefficients of one polynomial: all doubles, or at least one that is not.
    void Fill(long double* k, bool doubles) {
        for (int i = 0; i < 4; ++i) k[i] = doubles || Pick(2) ? DoubleValue() : ExtendedValue();
        if (!doubles) k[Pick(4)] = ExtendedValue();
    }

    unsigned Pick(unsigned n) { return static_cast<unsigned>(gen_() % n); }
    long double Sign() { return Pick(2) ? 1.0L : -1.0L; }

private:
    std::mt19937_64 gen_;
};

// Compares one Simpson value; returns whether it completed without a fault.
bool Compare(const Inputs& in, std::int32_t n) {
    // The reference, with the unit's flags telling whether it met a fault.
    fpu::ClearFlags();
    const long double expected = test::ReferenceSimpsonSum(in, n);
    const bool faulted = (FaultFlagsAfter(expected) != 0);
    ResetFpu();

    CalculationState s;
    in.LoadInto(s);
    try {
        const Extended actual = s.SimpsonSum(n);
        EXPECT_FALSE(faulted) << "the plain computation faults, the engine did not";
        EXPECT_TRUE(SameBits(expected, actual)) << "n = " << n;
        return true;
    } catch (const EMathError& e) {
        EXPECT_TRUE(faulted) << "the engine raised " << e.ClassName() << ", the plain computation did not fault";
        return false;
    }
}

std::string Describe(const Inputs& in) {
    std::string out;
    for (long double v : {in.a, in.b, in.c, in.d, in.e, in.f, in.p, in.q, in.r, in.t})
        out += test::Describe(v) + " ";
    return out;
}

TEST(Reference, SameBitsForRandomInputsAndCounts) {
    RandomInputs rnd(20240611);
    int completed = 0, total = 0;
    for (int round = 0; round < 200; ++round) {
        for (int mode = 0; mode < 8; ++mode) {
            const bool doublesF = mode & 1, doublesG = mode & 2, doubleStep = mode & 4;
            Inputs in;
            long double* k = &in.c;
            rnd.Fill(k, doublesF);
            rnd.Fill(k + 4, doublesG);
            in.t += 4 * rnd.Sign();  // keeps most denominators away from zero
            // Integer limits give a step that is a double for a power-of-two count.
            in.a = static_cast<long double>(rnd.Pick(7)) - 3;
            in.b = in.a + (doubleStep ? static_cast<long double>(rnd.Pick(5)) - 2 : rnd.ExtendedValue());
            const std::int32_t n = doubleStep ? (2 << rnd.Pick(10)) : 2 * static_cast<std::int32_t>(rnd.Pick(300) + 1);
            SCOPED_TRACE(Describe(in));
            completed += Compare(in, n);
            ++total;
        }
    }
    EXPECT_GT(completed, total * 3 / 4);
}

TEST(Reference, SameBitsAcrossStretchesAndOddCounts) {
    // Counts around the stretch length (2^16 pairs) and odd counts, where the
    // pairs cover every interior point.
    RandomInputs rnd(7);
    const std::int32_t counts[] = {2, 3, 5, 6, 131070, 131072, 131074, 131073, 196614, 262146};
    for (std::int32_t n : counts) {
        for (int mode = 0; mode < 8; mode += 3) {
            Inputs in;
            long double* k = &in.c;
            rnd.Fill(k, mode & 1);
            rnd.Fill(k + 4, mode & 2);
            in.t += 500;  // no zero of G in [-1, 2]
            in.a = -1;
            in.b = (mode & 4) ? 1.0L : 1.0L + rnd.ExtendedValue() / 16;
            SCOPED_TRACE(Describe(in));
            EXPECT_TRUE(Compare(in, n)) << n;
        }
    }
}

TEST(Reference, SameBitsBeyondTheDoubleRange) {
    RandomInputs rnd(99);
    for (int round = 0; round < 20; ++round) {
        Inputs in;
        long double* k = &in.c;
        rnd.Fill(k, true);
        rnd.Fill(k + 4, true);
        if (round % 4 >= 2) k[rnd.Pick(8)] = rnd.WideValue();
        in.t += 3;
        in.a = 0.5L;
        in.b = 0.5L + (round % 2 ? ScaleByPowerOfTen(1, -350).value() : 2.0L);  // a tiny step too
        SCOPED_TRACE(Describe(in));
        Compare(in, round % 3 ? 64 : 131074);
    }
}

TEST(Reference, IntegrandSameBits) {
    RandomInputs rnd(3);
    for (int round = 0; round < 200; ++round) {
        Inputs in;
        long double* k = &in.c;
        rnd.Fill(k, round % 2);
        rnd.Fill(k + 4, round % 3);
        in.t += 7;
        CalculationState s;
        in.LoadInto(s);
        const long double x = rnd.Pick(2) ? rnd.DoubleValue() : rnd.ExtendedValue();
        EXPECT_TRUE(SameBits(test::ReferenceIntegrand(in, x), s.Integrand(x)));
    }
}

}  // namespace
}  // namespace simps
