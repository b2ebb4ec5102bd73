#pragma once
// The software backend of Extended: every operation is the integer arithmetic
// of SoftExtended.h, and the six sticky flags live in a per-thread word laid
// out like the x87 status word. Extended.h includes this when
// SIMPS_EXTENDED_X87 is 0.

#include <cstdint>

#include "numeric/Extended.h"
#include "numeric/SoftExtended.h"

#if SIMPS_EXTENDED_X87
#error "ExtendedSoft.h belongs to the software backend"
#endif

namespace simps {

namespace softfpu {

// The sticky flags of this thread (fpu::kInvalid ... fpu::kInexact), ORed in
// by every operation (written only when that changes them, so that operations
// are not chained through the word); defined in Fpu.cpp.
extern constinit thread_local std::uint16_t g_flags;

[[gnu::always_inline]] inline soft::Bits ToBits(Extended v) { return {v.significand(), v.signExponent()}; }
[[gnu::always_inline]] inline Extended FromBits(soft::Bits b) {
    return Extended::FromSignExponent(b.signExponent, b.significand);
}
inline soft::Order Compare(Extended a, Extended b, bool signalling) {
    return soft::Compare(ToBits(a), ToBits(b), signalling, g_flags);
}

}  // namespace softfpu

// Inline in full, so that a chain of operations compiles as one stretch of integer code.
[[gnu::always_inline]] inline Extended operator+(Extended a, Extended b) {
    return softfpu::FromBits(soft::Add(softfpu::ToBits(a), softfpu::ToBits(b), softfpu::g_flags));
}
[[gnu::always_inline]] inline Extended operator-(Extended a, Extended b) {
    return softfpu::FromBits(soft::Sub(softfpu::ToBits(a), softfpu::ToBits(b), softfpu::g_flags));
}
[[gnu::always_inline]] inline Extended operator*(Extended a, Extended b) {
    return softfpu::FromBits(soft::Mul(softfpu::ToBits(a), softfpu::ToBits(b), softfpu::g_flags));
}
[[gnu::always_inline]] inline Extended operator/(Extended a, Extended b) {
    return softfpu::FromBits(soft::Div(softfpu::ToBits(a), softfpu::ToBits(b), softfpu::g_flags));
}

// Ordered relations signal on a NaN, equality only on a signalling NaN, as on the unit.
inline bool operator<(Extended a, Extended b) { return softfpu::Compare(a, b, true) == soft::Order::Less; }
inline bool operator>(Extended a, Extended b) { return softfpu::Compare(a, b, true) == soft::Order::Greater; }
inline bool operator<=(Extended a, Extended b) {
    const soft::Order o = softfpu::Compare(a, b, true);
    return o == soft::Order::Less || o == soft::Order::Equal;
}
inline bool operator>=(Extended a, Extended b) {
    const soft::Order o = softfpu::Compare(a, b, true);
    return o == soft::Order::Greater || o == soft::Order::Equal;
}
inline bool operator==(Extended a, Extended b) { return softfpu::Compare(a, b, false) == soft::Order::Equal; }
inline bool operator!=(Extended a, Extended b) { return softfpu::Compare(a, b, false) != soft::Order::Equal; }

}  // namespace simps
