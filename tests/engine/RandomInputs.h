#pragma once
// Random inputs for the engine tests: coefficients that are doubles, that are
// not, and that lie beyond the double range.

#include <cstdint>
#include <random>

#include "EngineValues.h"
#include "Reference.h"
#include "numeric/PowerOfTen.h"

namespace simps::test {

class RandomInputs {
public:
    explicit RandomInputs(std::uint64_t seed) : gen_(seed) {}

    // A value that is a double (0, small integers, binary fractions).
    Extended DoubleValue() {
        switch (Pick(4)) {
            case 0: return Int(0);
            case 1: return Int(static_cast<std::int64_t>(Pick(19)) - 9);
            case 2: return Quotient(static_cast<std::int64_t>(Pick(2001)) - 1000, 64);
            default: {
                const Extended sign = Sign();
                return sign * Int(Pick(1000) + 1) * TwoTo(-30);
            }
        }
    }
    // A value that is not a double: a decimal fraction or a full 64-bit significand.
    Extended ExtendedValue() {
        const Extended ten = Int(10);
        switch (Pick(3)) {
            case 0: return Int(static_cast<std::int64_t>(Pick(2001)) - 1000) / ten + Quotient(1, 10) / ten;
            case 1: {
                const Extended sign = Sign();
                const Extended odd = Extended::FromUnsigned(gen_() | 1);
                const Extended scale = ScaleByPowerOfTen(Int(1), static_cast<std::int32_t>(Pick(9)) - 4);
                return sign * odd * TwoTo(-64) * scale;
            }
            default: {
                const Extended sign = Sign();
                return sign / Int(Pick(97) + 3);
            }
        }
    }
    // Beyond the double range (the portable loop).
    Extended WideValue() {
        // Drawn in this order, so that a seed gives the values it always gave.
        const Extended sign = Sign();
        const std::int32_t power = Pick(2) ? 400 : -400;
        const Extended digit = Int(Pick(9) + 1);
        return sign * ScaleByPowerOfTen(digit, power);
    }

    // Four coefficients of `in` from `first` (0: F's c ... f, 4: G's p ... t):
    // all doubles, or at least one that is not.
    void Fill(Inputs& in, int first, bool doubles) {
        for (int i = 0; i < 4; ++i) in.Coefficient(first + i) = doubles || Pick(2) ? DoubleValue() : ExtendedValue();
        if (!doubles) {
            const Extended v = ExtendedValue();  // drawn before the place it goes to
            in.Coefficient(first + static_cast<int>(Pick(4))) = v;
        }
    }

    unsigned Pick(unsigned n) { return static_cast<unsigned>(gen_() % n); }
    Extended Sign() { return Int(Pick(2) ? 1 : -1); }

private:
    std::mt19937_64 gen_;
};

}  // namespace simps::test
