#pragma once
// The 80-bit extended format: 1 sign bit, 15-bit biased exponent (bias 16383),
// 64-bit significand with an explicit integer bit.
//
// This backend maps it onto the x87 `long double` of GCC and Clang on x86-64.
// Arithmetic is plain hardware arithmetic run with every exception masked;
// faults are found from the sticky flags (see Fpu.h), never by trapping.

#include <cstdint>
#include <cstring>

#if !(defined(__x86_64__) || defined(__i386__)) || !(defined(__GNUC__) || defined(__clang__))
#error "Simps needs the x87 80-bit long double (x86 with GCC or Clang); no portable backend yet"
#endif
static_assert(sizeof(long double) >= 10, "long double must be the x87 extended format");
static_assert(__LDBL_MANT_DIG__ == 64, "long double must have a 64-bit significand");
static_assert(__LDBL_MAX_EXP__ == 16384, "long double must have a 15-bit exponent");

namespace simps {

class Extended {
public:
    constexpr Extended() = default;
    constexpr Extended(long double v) : v_(v) {}  // NOLINT: implicit on purpose, exact

    // Builds a value from its fields; `biasedExponent` uses its low 15 bits.
    static Extended FromBits(bool sign, std::uint16_t biasedExponent, std::uint64_t significand) {
        unsigned char raw[sizeof(long double)] = {};
        std::memcpy(raw, &significand, 8);
        std::uint16_t top = static_cast<std::uint16_t>((biasedExponent & 0x7FFFu) | (sign ? 0x8000u : 0u));
        std::memcpy(raw + 8, &top, 2);
        long double v;
        std::memcpy(&v, raw, sizeof v);
        return Extended(v);
    }

    // The integer n, exactly (every 64-bit integer fits the significand).
    static Extended FromInteger(std::int64_t n) { return Extended(static_cast<long double>(n)); }

    bool sign() const { return (top16() & 0x8000u) != 0; }
    std::uint16_t biasedExponent() const { return static_cast<std::uint16_t>(top16() & 0x7FFFu); }
    std::uint64_t significand() const {
        std::uint64_t s;
        std::memcpy(&s, &v_, 8);
        return s;
    }

    constexpr long double value() const { return v_; }

    // Same bits, including the sign of zero.
    bool identical(const Extended& o) const {
        return sign() == o.sign() && biasedExponent() == o.biasedExponent() &&
               significand() == o.significand();
    }

    friend Extended operator+(Extended a, Extended b) { return a.v_ + b.v_; }
    friend Extended operator-(Extended a, Extended b) { return a.v_ - b.v_; }
    friend Extended operator*(Extended a, Extended b) { return a.v_ * b.v_; }
    friend Extended operator/(Extended a, Extended b) { return a.v_ / b.v_; }
    friend Extended operator-(Extended a) { return -a.v_; }
    friend bool operator<(Extended a, Extended b) { return a.v_ < b.v_; }
    friend bool operator>(Extended a, Extended b) { return a.v_ > b.v_; }
    friend bool operator<=(Extended a, Extended b) { return a.v_ <= b.v_; }
    friend bool operator>=(Extended a, Extended b) { return a.v_ >= b.v_; }
    friend bool operator==(Extended a, Extended b) { return a.v_ == b.v_; }
    friend bool operator!=(Extended a, Extended b) { return a.v_ != b.v_; }

private:
    std::uint16_t top16() const {
        std::uint16_t t;
        std::memcpy(&t, reinterpret_cast<const unsigned char*>(&v_) + 8, 2);
        return t;
    }

    long double v_ = 0.0L;
};

// Exact absolute value (clears the sign bit; never faults).
inline Extended Abs(Extended x) { return __builtin_fabsl(x.value()); }

}  // namespace simps
