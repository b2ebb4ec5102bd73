// The engine against the straightforward implementation of Reference.h: the
// same bits for random inputs and counts, whichever way the engine takes its
// operands, and a fault exactly where the plain computation meets one.

#include <cstdint>
#include <string>

#include "EngineTestSupport.h"
#include "EngineValues.h"
#include "RandomInputs.h"
#include "Reference.h"
#include "numeric/PowerOfTen.h"

namespace simps {
namespace {

using test::Inputs;
using test::Int;
using test::Quotient;
using test::RandomInputs;
using test::SameBits;

// Compares one Simpson value; returns whether it completed without a fault.
// A faulting input must raise the error of the plain computation's first fault.
bool Compare(const Inputs& in, std::int32_t n) {
    // The reference, with the unit's flags telling whether it met a fault.
    fpu::ClearFlags();
    const Extended expected = test::ReferenceSimpsonSum(in, n);
    const bool faulted = (FaultFlagsAfter(expected) != 0);
    ResetFpu();
    const test::Fault expectedFault = faulted ? test::ReferenceFault(in, n) : test::Fault::kNone;
    EXPECT_EQ(faulted, expectedFault != test::Fault::kNone);

    CalculationState s;
    in.LoadInto(s);
    Extended actual;
    const test::Fault fault = test::FaultOf([&] { actual = s.SimpsonSum(n); });
    EXPECT_STREQ(test::Name(expectedFault), test::Name(fault)) << "n = " << n;
    if (fault == test::Fault::kNone && !faulted) {
        EXPECT_TRUE(SameBits(expected, actual)) << "n = " << n;
    }
    return fault == test::Fault::kNone;
}

std::string Describe(const Inputs& in) {
    std::string out;
    for (Extended v : {in.a, in.b, in.c, in.d, in.e, in.f, in.p, in.q, in.r, in.t})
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
            rnd.Fill(in, 0, doublesF);
            rnd.Fill(in, 4, doublesG);
            in.t = in.t + Int(4) * rnd.Sign();  // keeps most denominators away from zero
            // Integer limits give a step that is a double for a power-of-two count.
            in.a = Int(static_cast<std::int64_t>(rnd.Pick(7)) - 3);
            in.b = in.a + (doubleStep ? Int(static_cast<std::int64_t>(rnd.Pick(5)) - 2) : rnd.ExtendedValue());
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
            rnd.Fill(in, 0, mode & 1);
            rnd.Fill(in, 4, mode & 2);
            in.t = in.t + Int(500);  // no zero of G in [-1, 2]
            in.a = Int(-1);
            in.b = (mode & 4) ? Int(1) : Int(1) + rnd.ExtendedValue() / Int(16);
            SCOPED_TRACE(Describe(in));
            EXPECT_TRUE(Compare(in, n)) << n;
        }
    }
}

TEST(Reference, SameBitsBeyondTheDoubleRange) {
    RandomInputs rnd(99);
    for (int round = 0; round < 20; ++round) {
        Inputs in;
        rnd.Fill(in, 0, true);
        rnd.Fill(in, 4, true);
        if (round % 4 >= 2) {
            const Extended wide = rnd.WideValue();
            in.Coefficient(static_cast<int>(rnd.Pick(8))) = wide;
        }
        in.t = in.t + Int(3);
        in.a = Quotient(1, 2);
        in.b = in.a + (round % 2 ? ScaleByPowerOfTen(Int(1), -350) : Int(2));  // a tiny step too
        SCOPED_TRACE(Describe(in));
        Compare(in, round % 3 ? 64 : 131074);
    }
}

TEST(Reference, SameBitsForValuesThatNoPairOfDoublesHolds) {
    // Steps and coefficients near 1e-310 (below the normal doubles), below
    // 1e-4000 and above 1e400, none of them a double, with results that show in
    // 15 digits. A loop that took such a value as a pair of doubles, or took
    // the step as one, would give other bits.
    auto third = [](std::int32_t power) { return ScaleByPowerOfTen(Int(1), power) / Int(3); };
    const Extended f = Quotient(3, 10), t = Quotient(7, 10), r = Quotient(2, 10);  // splittable, not doubles
    struct Row {
        const char* name;
        Inputs in;
    };
    const Row rows[] = {
        // F = e x + f, G = t: e x is a tenth of f at b, so every abscissa counts.
        {"step near 1e-310", {0, third(-308), 0, 0, third(307), f, 0, 0, 0, t}},
        {"step below 1e-4000", {0, third(-4000), 0, 0, third(3999), f, 0, 0, 0, t}},
        {"step above 1e400", {0, third(402), 0, 0, third(-403), f, 0, 0, 0, t}},
        {"coefficient near 1e-310", {1, 2, 0, 0, 0, third(-310), 0, 0, r, t}},
        {"coefficient below 1e-4000", {1, 2, 0, 0, 0, third(-4000), 0, 0, r, t}},
        {"coefficient above 1e400", {1, 2, 0, 0, 0, third(400), 0, 0, r, t}},
        {"coefficients near 1e-310 in G", {1, 2, 0, 0, 0, f, 0, 0, third(-310), third(-311)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (std::int32_t n : {64, 131074}) {
            const Extended expected = test::ReferenceSimpsonSum(row.in, n);
            ASSERT_TRUE(expected != Int(0)) << test::Describe(expected);
            ASSERT_TRUE(test::IsFinite(expected)) << test::Describe(expected);
            // The integrand is not constant.
            ASSERT_TRUE(test::ReferenceIntegrand(row.in, row.in.a) != test::ReferenceIntegrand(row.in, row.in.b));
            EXPECT_TRUE(Compare(row.in, n)) << n;
        }
    }
}

TEST(Reference, IntegrandSameBits) {
    RandomInputs rnd(3);
    for (int round = 0; round < 200; ++round) {
        Inputs in;
        rnd.Fill(in, 0, round % 2);
        rnd.Fill(in, 4, round % 3);
        in.t = in.t + Int(7);
        CalculationState s;
        in.LoadInto(s);
        const Extended x = rnd.Pick(2) ? rnd.DoubleValue() : rnd.ExtendedValue();
        EXPECT_TRUE(SameBits(test::ReferenceIntegrand(in, x), s.Integrand(x)));
    }
}

}  // namespace
}  // namespace simps
