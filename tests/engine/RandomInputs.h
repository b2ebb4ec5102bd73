#pragma once
// Random inputs for the engine tests: coefficients that are doubles, that are
// not, and that lie beyond the double range.

#include <cstdint>
#include <random>

#include "numeric/PowerOfTen.h"

namespace simps::test {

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

}  // namespace simps::test
