#pragma once
// The x87 backend of Extended, and the bridge to the unit's own `long double`
// for the few hand-written x87 kernels. Only code built for the x87 backend
// includes this (Extended.h does so itself when SIMPS_EXTENDED_X87 is 1).
//
// Values cross between the integers of Extended and the unit only through
// `fldt` and `fstpt` written here: the compiler never sees the bits as a
// `long double` constant, so it can neither canonicalise an unnormal or a
// pseudo-denormal nor fold an operation on one. What the unit computes is what
// the program gets.

#include "numeric/Extended.h"

#if !SIMPS_EXTENDED_X87
#error "ExtendedX87.h belongs to the x87 backend"
#endif

namespace simps {

// The unit's register value of `v`, loaded from its 80 bits by the unit.
inline long double ToX87(Extended v) {
    long double x;
    asm("fldt %1" : "=t"(x) : "m"(v));
    return x;
}

// The 80 bits of a register value, stored by the unit.
inline Extended FromX87(long double x) {
    Extended v;
    asm("fstpt %0" : "=m"(v) : "t"(x) : "st");
    return v;
}

inline Extended operator+(Extended a, Extended b) { return FromX87(ToX87(a) + ToX87(b)); }
inline Extended operator-(Extended a, Extended b) { return FromX87(ToX87(a) - ToX87(b)); }
inline Extended operator*(Extended a, Extended b) { return FromX87(ToX87(a) * ToX87(b)); }
inline Extended operator/(Extended a, Extended b) { return FromX87(ToX87(a) / ToX87(b)); }

namespace x87 {

// The outcome of comparing a with b on the unit, from EFLAGS after `fcomip`
// (ordered relations: a NaN signals) or `fucomip` (equality: only a signalling
// NaN does). Written out, so every compiler emits the same instruction.
struct Comparison {
    bool below, equal, unordered;  // unordered sets all three flags
};

// The flags are stored by the asm itself: with flag outputs (=@cc...), Clang 14
// at -O3 may read a flag after instructions of its own have changed EFLAGS.
template <bool Signalling>
inline Comparison Compare(Extended a, Extended b) {
    unsigned char below, zero, parity;
    const long double x = ToX87(a), y = ToX87(b);
    if constexpr (Signalling)
        asm("fcomip %%st(1), %%st\n\tsetb %0\n\tsete %1\n\tsetp %2"
            : "=q"(below), "=q"(zero), "=q"(parity)
            : "t"(x), "u"(y)
            : "st", "cc");
    else
        asm("fucomip %%st(1), %%st\n\tsetb %0\n\tsete %1\n\tsetp %2"
            : "=q"(below), "=q"(zero), "=q"(parity)
            : "t"(x), "u"(y)
            : "st", "cc");
    return {below && !parity, zero && !parity, parity != 0};
}

}  // namespace x87

inline bool operator<(Extended a, Extended b) { return x87::Compare<true>(a, b).below; }
inline bool operator>(Extended a, Extended b) { return x87::Compare<true>(b, a).below; }
inline bool operator<=(Extended a, Extended b) {
    const auto c = x87::Compare<true>(a, b);
    return c.below || c.equal;
}
inline bool operator>=(Extended a, Extended b) {
    const auto c = x87::Compare<true>(b, a);
    return c.below || c.equal;
}
inline bool operator==(Extended a, Extended b) { return x87::Compare<false>(a, b).equal; }
inline bool operator!=(Extended a, Extended b) { return !x87::Compare<false>(a, b).equal; }

}  // namespace simps
