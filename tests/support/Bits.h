/*
 * Builds extended values from their bit fields and checks two of them with Extended::identical,
 * printing both as field triples on a mismatch.
 */
#pragma once
// Exact extended values in tests, written as (sign, biased exponent, significand).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "numeric/Extended.h"

namespace simps::test {

// Any nonzero `sign` means negative; 1.0 is (0, 0x3FFF, 0x8000000000000000).
inline Extended Bits(int sign, std::uint16_t biasedExponent, std::uint64_t significand) {
    return Extended::FromBits(sign != 0, biasedExponent, significand);
}

inline std::string Describe(Extended v) {
    char buf[64];
    // The cast matches %llX where uint64_t is another type.
    std::snprintf(buf, sizeof buf, "(%d, %04X, %016llX)", v.sign() ? 1 : 0, v.biasedExponent(),
                  static_cast<unsigned long long>(v.significand()));
    return buf;
}

inline ::testing::AssertionResult SameBits(Extended expected, Extended actual) {
    if (expected.identical(actual)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << Describe(expected) << ", got " << Describe(actual);
}

}  // namespace simps::test
