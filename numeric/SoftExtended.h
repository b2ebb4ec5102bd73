#pragma once
// The 80-bit extended arithmetic in software, integer operations only.
//
// Each operation gives exactly the bits and the sticky exception flags that the
// x87 unit gives under control word 0x037F (64-bit precision, round to nearest
// even, every exception masked), for every encoding the unit can hold: zeros,
// denormals and pseudo-denormals, normals, infinities, quiet and signalling NaNs,
// and the unsupported encodings (unnormals, pseudo-infinities, pseudo-NaNs),
// which are invalid operands and give the real indefinite.
//
// What the unit does, and so these functions do, where IEEE 754 leaves a choice:
// - an unsupported operand gives the real indefinite (sign 1, exponent 0x7FFF,
//   significand 0xC000000000000000) and invalid, even beside a NaN;
// - of two NaNs a quiet one wins over a signalling one, else the larger significand,
//   else the positive one; the NaN comes out quieted, with its own sign (also as
//   the subtrahend); NaN operands raise no denormal flag;
// - denormal (0x02) is raised for a denormal or pseudo-denormal operand unless a
//   NaN or an unsupported operand settles the result, or a finite dividend meets a
//   zero divisor (zero divide only);
// - underflow (0x10) means tiny and inexact, tiny meaning below 2^-16382 after
//   rounding to 64 bits with an unbounded exponent;
// - an exact zero sum of opposite signs is +0.
//
// No long double and no floating-point instruction: the same results on every
// machine.
//
// The common case, normal operands and a normal result (and a zero operand of
// add and multiply), is inline below, so that a chain of operations compiles
// as one stretch of integer code; everything else is in SoftExtended.cpp.

#include <bit>
#include <cstdint>

namespace simps::soft {

// An 80-bit extended value as the unit stores it: significand with explicit integer bit,
// and sign (bit 15) with the 15-bit biased exponent (bits 0-14).
struct Bits {
    std::uint64_t significand;
    std::uint16_t signExponent;
};

// A result with the flags its operation raised (returned in two registers).
struct Flagged {
    std::uint64_t significand;
    std::uint16_t signExponent;
    std::uint16_t flags;
};

// Flags use the x87 status-word layout: invalid 0x01, denormal 0x02, zero divide 0x04,
// overflow 0x08, underflow 0x10, precision 0x20.
Flagged AddFlagged(Bits a, Bits b);
Flagged SubFlagged(Bits a, Bits b);
Flagged MulFlagged(Bits a, Bits b);
Flagged DivFlagged(Bits a, Bits b);

// The same, ORing the flags raised into `flags` (which is written only when that changes it).
Bits Add(Bits a, Bits b, std::uint16_t& flags);
Bits Sub(Bits a, Bits b, std::uint16_t& flags);
Bits Mul(Bits a, Bits b, std::uint16_t& flags);
Bits Div(Bits a, Bits b, std::uint16_t& flags);

enum class Order { Less, Equal, Greater, Unordered };
// As fucomi (quiet: invalid only for signalling NaNs and unsupported encodings) or fcomi
// (signalling: invalid for any NaN). `Less` means a < b; +0 and -0 are equal.
Order Compare(Bits a, Bits b, bool signalling, std::uint16_t& flags);

// The integer n, exactly, as fild (no flags).
Bits FromInteger(std::int64_t n);

// ---------------------------------------------------------------------------
// The inline common case.
namespace detail {

// Forced inline: the compiler's own limits leave whole chains of operations as calls.
#define SIMPS_SOFT_INLINE [[gnu::always_inline]] inline

constexpr std::uint16_t kPrecision = 0x20;
constexpr std::uint16_t kOverflow = 0x08;
constexpr std::int32_t kBias = 0x3FFF;
constexpr std::int32_t kMaxExp = 0x7FFF;
constexpr std::uint64_t kIntegerBit = 0x8000'0000'0000'0000;
constexpr std::uint64_t kHalf = kIntegerBit;  // of `sigExtra`: exactly half a unit in the last place

// A sign as the bit it is in signExponent: 0 or 0x8000.
using SignBit = std::uint16_t;
constexpr SignBit kNegative = 0x8000;

// Everything but the common case (SoftExtended.cpp), kept out of the callers' code.
// Their results depend on their arguments alone (`const`), so the callers' values
// in memory stay valid across them.
[[gnu::noinline, gnu::const]] Flagged AddSpecial(Bits a, Bits b, bool subtract) noexcept;
[[gnu::noinline, gnu::const]] Flagged MulSpecial(Bits a, Bits b) noexcept;
[[gnu::noinline, gnu::const]] Flagged DivSpecial(Bits a, Bits b) noexcept;
// RoundPack for an exponent outside 1 to 0x7FFD.
[[gnu::noinline, gnu::const]] Flagged RoundPackRare(SignBit sign, std::int32_t exp, std::uint64_t sig,
                                                    std::uint64_t sigExtra) noexcept;

SIMPS_SOFT_INLINE std::uint16_t SignExponent(SignBit sign, std::int32_t exp) {
    return static_cast<std::uint16_t>(sign | static_cast<std::uint32_t>(exp));
}
SIMPS_SOFT_INLINE SignBit SignOf(Bits x) { return x.signExponent & kNegative; }
SIMPS_SOFT_INLINE std::int32_t ExpOf(Bits x) { return x.signExponent & 0x7FFF; }

// A normal: exponent 1 to 0x7FFE with the integer bit set.
SIMPS_SOFT_INLINE bool IsNormal(Bits x) {
    return static_cast<std::uint32_t>(ExpOf(x) - 1) < kMaxExp - 1 && (x.significand & kIntegerBit) != 0;
}
SIMPS_SOFT_INLINE bool BothNormal(Bits a, Bits b) {
    // Three predicted branches: cheaper than combining the tests.
    return static_cast<std::uint32_t>(ExpOf(a) - 1) < kMaxExp - 1 &&
           static_cast<std::uint32_t>(ExpOf(b) - 1) < kMaxExp - 1 &&
           static_cast<std::int64_t>(a.significand & b.significand) < 0;
}
SIMPS_SOFT_INLINE bool IsZero(Bits x) { return ExpOf(x) == 0 && x.significand == 0; }

// x, hidden from the optimiser: what the rare paths compute from it is then
// computed there, not ahead of the test on the common path.
SIMPS_SOFT_INLINE Bits Opaque(Bits x) {
#if defined(__GNUC__) || defined(__clang__)
    std::uint64_t sig = x.significand;
    std::uint32_t signExponent = x.signExponent;
    asm("" : "+r"(sig), "+r"(signExponent));
    return {sig, static_cast<std::uint16_t>(signExponent)};
#else
    return x;
#endif
}

// sig:sigExtra >>= count (count >= 1); every bit shifted out of sigExtra is ORed into its bit 0.
SIMPS_SOFT_INLINE void ShiftRightJam(std::uint64_t& sig, std::uint64_t& sigExtra, std::uint32_t count) {
    if (count < 64) {
        bool lost = (sigExtra << (64 - count)) != 0;
        sigExtra = (sig << (64 - count)) | (sigExtra >> count) | (lost ? 1 : 0);
        sig >>= count;
    } else if (count == 64) {
        sigExtra = sig | (sigExtra != 0 ? 1 : 0);
        sig = 0;
    } else if (count < 128) {
        bool lost = ((sig << (128 - count)) | sigExtra) != 0;
        sigExtra = (sig >> (count - 64)) | (lost ? 1 : 0);
        sig = 0;
    } else {
        sigExtra = (sig | sigExtra) != 0 ? 1 : 0;
        sig = 0;
    }
}

// As ShiftRightJam from sigExtra = 0, for any count including 0.
SIMPS_SOFT_INLINE void ShiftRightIntoExtra(std::uint64_t& sig, std::uint64_t& sigExtra, std::uint32_t count) {
    if (count < 64) [[likely]] {
        sigExtra = (sig << (63 - count)) << 1;
        sig >>= count;
    } else {
        sigExtra = 0;
        ShiftRightJam(sig, sigExtra, count);
    }
}

// SIMPS_SOFT_PORTABLE (the CMake option of that name) takes the plain C++
// branches of the two helpers below where the faster ones exist, so that an
// x86-64 build tests what a compiler without 128-bit integers runs.

// a * b as hi:lo.
SIMPS_SOFT_INLINE void Multiply64(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo) {
#if defined(__SIZEOF_INT128__) && !defined(SIMPS_SOFT_PORTABLE)
    unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    hi = static_cast<std::uint64_t>(p >> 64);
    lo = static_cast<std::uint64_t>(p);
#else
    std::uint64_t a1 = a >> 32, a0 = a & 0xFFFF'FFFF, b1 = b >> 32, b0 = b & 0xFFFF'FFFF;
    std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFF'FFFF) + (p10 & 0xFFFF'FFFF);
    lo = (middle << 32) | (p00 & 0xFFFF'FFFF);
    hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
#endif
}

// hi:lo / divisor, for a divisor with its top bit set and hi < divisor: the quotient, and the remainder.
SIMPS_SOFT_INLINE std::uint64_t Divide128(std::uint64_t hi, std::uint64_t lo, std::uint64_t divisor,
                                          std::uint64_t& remainder) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(SIMPS_SOFT_PORTABLE)
    std::uint64_t quotient;
    asm("divq %[d]" : "=a"(quotient), "=d"(remainder) : [d] "r"(divisor), "a"(lo), "d"(hi) : "cc");
    return quotient;
#else
    // Schoolbook division by 32-bit digits; each estimated digit is at most two too large.
    constexpr std::uint64_t kDigit = std::uint64_t{1} << 32;
    const std::uint64_t d1 = divisor >> 32, d0 = divisor & 0xFFFF'FFFF;
    const std::uint64_t n1 = lo >> 32, n0 = lo & 0xFFFF'FFFF;
    std::uint64_t q1 = hi / d1, rest = hi - q1 * d1;
    while (q1 >= kDigit || q1 * d0 > ((rest << 32) | n1)) {
        --q1;
        rest += d1;
        if (rest >= kDigit) break;
    }
    const std::uint64_t partial = ((hi << 32) | n1) - q1 * divisor;
    std::uint64_t q0 = partial / d1;
    rest = partial - q0 * d1;
    while (q0 >= kDigit || q0 * d0 > ((rest << 32) | n0)) {
        --q0;
        rest += d1;
        if (rest >= kDigit) break;
    }
    remainder = ((partial << 32) | n0) - q0 * divisor;
    return (q1 << 32) | q0;
#endif
}

// An exact result before its rounding: sig:sigExtra * 2^(exp - kBias - 63),
// sig with its integer bit set; or, with sig = sigExtra = 0 and exp = 0, an
// exact zero sum (+0).
struct Unrounded {
    SignBit sign;
    std::int32_t exp;
    std::uint64_t sig;
    std::uint64_t sigExtra;
};

// Exponents from 1 to 0x7FFD, where rounding up cannot overflow and the
// result is normal: RoundPack's common case.
SIMPS_SOFT_INLINE bool InCommonRange(std::int32_t exp) { return static_cast<std::uint32_t>(exp - 1) < kMaxExp - 2; }

// The rounding of the common case, to nearest even: the rounded significand;
// exp goes up by one when all ones round up to the next binade.
//
// Branches here and below follow the magnitudes, which change slowly along a
// run of similar operations, and are well predicted; whether and which way a
// result rounds is as good as random, so rounding is computed, not branched on.
SIMPS_SOFT_INLINE std::uint64_t RoundCommon(std::int32_t& exp, std::uint64_t sig, std::uint64_t sigExtra) {
    // Up when above half, or at half with an odd significand.
    std::uint64_t rounded = sig + (kHalf < (sigExtra | (sig & 1)) ? 1 : 0);
    if (rounded == 0) [[unlikely]] {
        rounded = kIntegerBit;
        ++exp;
    }
    return rounded;
}

// The one place that rounds and raises precision, underflow and overflow
// (its common case shared with the chains of SoftChain.h).
SIMPS_SOFT_INLINE Flagged RoundPack(SignBit sign, std::int32_t exp, std::uint64_t sig, std::uint64_t sigExtra) {
    if (!InCommonRange(exp)) [[unlikely]]
        return RoundPackRare(sign, exp, sig, sigExtra);
    const std::uint16_t flags = sigExtra != 0 ? kPrecision : 0;
    const std::uint64_t rounded = RoundCommon(exp, sig, sigExtra);
    return {rounded, SignExponent(sign, exp), flags};
}
SIMPS_SOFT_INLINE Flagged RoundPack(Unrounded u) { return RoundPack(u.sign, u.exp, u.sig, u.sigExtra); }

// Exchanges the unpacked operands a and b.
SIMPS_SOFT_INLINE void SwapOperands(std::int32_t& aExp, std::uint64_t& aSig, std::int32_t& bExp, std::uint64_t& bSig) {
    const std::int32_t e = aExp;
    aExp = bExp;
    bExp = e;
    const std::uint64_t s = aSig;
    aSig = bSig;
    bSig = s;
}

// |a| + |b| with the sign given; both significands have their integer bit set.
SIMPS_SOFT_INLINE Unrounded AddMagnitudes(SignBit sign, std::int32_t aExp, std::uint64_t aSig, std::int32_t bExp,
                                        std::uint64_t bSig) {
    if (aExp < bExp) {
        SwapOperands(aExp, aSig, bExp, bSig);
    }
    std::uint64_t sigExtra;
    ShiftRightIntoExtra(bSig, sigExtra, static_cast<std::uint32_t>(aExp - bExp));
    std::uint64_t sig = aSig + bSig;
    if (sig < aSig) {
        // A carry out: one bit right, the lost bit kept sticky.
        sigExtra = (sig << 63) | (sigExtra >> 1) | (sigExtra & 1);
        sig = (sig >> 1) | kIntegerBit;
        ++aExp;
    }
    return {sign, aExp, sig, sigExtra};
}

// |a| - |b|, carrying a's sign when |a| is the larger; both significands have their integer bit set.
SIMPS_SOFT_INLINE Unrounded SubtractMagnitudes(SignBit sign, std::int32_t aExp, std::uint64_t aSig, std::int32_t bExp,
                                             std::uint64_t bSig) {
    if (aExp < bExp || (aExp == bExp && aSig < bSig)) {
        SwapOperands(aExp, aSig, bExp, bSig);
        sign ^= kNegative;
    }
    if (aExp == bExp) {
        // Exact.
        std::uint64_t sig = aSig - bSig;
        if (sig == 0) return {0, 0, 0, 0};  // an exact zero sum is +0
        const int shift = std::countl_zero(sig);
        return {sign, aExp - shift, sig << shift, 0};
    }
    std::uint64_t sigExtra;
    ShiftRightIntoExtra(bSig, sigExtra, static_cast<std::uint32_t>(aExp - bExp));
    std::uint64_t lo = 0 - sigExtra;
    std::uint64_t sig = aSig - bSig - (sigExtra != 0 ? 1 : 0);
    if ((sig & kIntegerBit) == 0) {
        // Exponents two or more apart leave at least 2^62: one bit to renormalise.
        // One apart, the difference may be anything down to half a unit (then exact).
        if (sig == 0) {
            sig = lo;
            lo = 0;
            aExp -= 64;
        }
        const int shift = std::countl_zero(sig);
        sig = (sig << shift) | ((lo >> 1) >> (63 - shift));
        lo <<= shift;
        aExp -= shift;
    }
    return {sign, aExp, sig, lo};
}

SIMPS_SOFT_INLINE Flagged AddOrSubtract(Bits a, Bits b, bool subtract) {
    if (!BothNormal(a, b)) [[unlikely]] {
        // A zero beside a normal or a zero: exact, no flags.
        a = Opaque(a);
        b = Opaque(b);
        const bool aZero = IsZero(a), bZero = IsZero(b);
        if ((aZero || IsNormal(a)) && (bZero || IsNormal(b))) {
            const SignBit bSign = SignOf(b) ^ (subtract ? kNegative : 0);
            if (!bZero) return {b.significand, SignExponent(bSign, ExpOf(b)), 0};
            if (!aZero) return {a.significand, a.signExponent, 0};
            return {0, static_cast<std::uint16_t>(SignOf(a) & bSign), 0};
        }
        return AddSpecial(a, b, subtract);
    }
    const SignBit aSign = SignOf(a), bSign = SignOf(b) ^ (subtract ? kNegative : 0);
    if (aSign == bSign) return RoundPack(AddMagnitudes(aSign, ExpOf(a), a.significand, ExpOf(b), b.significand));
    return RoundPack(SubtractMagnitudes(aSign, ExpOf(a), a.significand, ExpOf(b), b.significand));
}

SIMPS_SOFT_INLINE Unrounded MultiplySignificands(SignBit sign, std::int32_t aExp, std::uint64_t aSig, std::int32_t bExp,
                                               std::uint64_t bSig) {
    std::uint64_t sig, sigExtra;
    Multiply64(aSig, bSig, sig, sigExtra);
    std::int32_t exp = aExp + bExp - kBias + 1;
    if ((sig & kIntegerBit) == 0) {
        // A product below 2: one bit from below.
        sig = (sig << 1) | (sigExtra >> 63);
        sigExtra <<= 1;
        --exp;
    }
    return {sign, exp, sig, sigExtra};
}

SIMPS_SOFT_INLINE Unrounded DivideSignificands(SignBit sign, std::int32_t aExp, std::uint64_t aSig, std::int32_t bExp,
                                             std::uint64_t bSig) {
    // The dividend as aSig:0, or aSig:0 >> 1 when aSig >= bSig, so that the quotient has its top bit set.
    std::int32_t exp = aExp - bExp + kBias;
    std::uint64_t hi = aSig, lo = 0;
    if (aSig >= bSig) {
        lo = aSig << 63;
        hi = aSig >> 1;
    } else {
        --exp;
    }
    std::uint64_t remainder;
    const std::uint64_t sig = Divide128(hi, lo, bSig, remainder);
    // Only where the rest lies matters: below, at or above half a unit
    // (2 * remainder against bSig, as remainder against bSig - remainder).
    const std::uint64_t other = bSig - remainder;
    const std::uint64_t sigExtra =
        (remainder >= other ? kHalf : 0) | (remainder != other && remainder != 0 ? 1 : 0);
    return {sign, exp, sig, sigExtra};
}

// Flags written only when they change: no store on the common path, so
// operations are not chained through the flag word.
SIMPS_SOFT_INLINE Bits Merge(Flagged r, std::uint16_t& flags) {
    if ((flags | r.flags) != flags) [[unlikely]]
        flags = static_cast<std::uint16_t>(flags | r.flags);
    return {r.significand, r.signExponent};
}

}  // namespace detail

SIMPS_SOFT_INLINE Flagged AddFlagged(Bits a, Bits b) { return detail::AddOrSubtract(a, b, false); }
SIMPS_SOFT_INLINE Flagged SubFlagged(Bits a, Bits b) { return detail::AddOrSubtract(a, b, true); }

SIMPS_SOFT_INLINE Flagged MulFlagged(Bits a, Bits b) {
    using namespace detail;
    if (!BothNormal(a, b)) [[unlikely]] {
        // A zero times a normal or a zero: exact, no flags.
        a = Opaque(a);
        b = Opaque(b);
        if ((IsZero(a) || IsNormal(a)) && (IsZero(b) || IsNormal(b)))
            return {0, static_cast<std::uint16_t>(SignOf(a) ^ SignOf(b)), 0};
        return MulSpecial(a, b);
    }
    return RoundPack(MultiplySignificands(SignOf(a) ^ SignOf(b), ExpOf(a), a.significand, ExpOf(b), b.significand));
}

SIMPS_SOFT_INLINE Flagged DivFlagged(Bits a, Bits b) {
    using namespace detail;
    if (!BothNormal(a, b)) [[unlikely]]
        return DivSpecial(a, b);
    return RoundPack(DivideSignificands(SignOf(a) ^ SignOf(b), ExpOf(a), a.significand, ExpOf(b), b.significand));
}

SIMPS_SOFT_INLINE Bits Add(Bits a, Bits b, std::uint16_t& flags) { return detail::Merge(AddFlagged(a, b), flags); }
SIMPS_SOFT_INLINE Bits Sub(Bits a, Bits b, std::uint16_t& flags) { return detail::Merge(SubFlagged(a, b), flags); }
SIMPS_SOFT_INLINE Bits Mul(Bits a, Bits b, std::uint16_t& flags) { return detail::Merge(MulFlagged(a, b), flags); }
SIMPS_SOFT_INLINE Bits Div(Bits a, Bits b, std::uint16_t& flags) { return detail::Merge(DivFlagged(a, b), flags); }

}  // namespace simps::soft

#undef SIMPS_SOFT_INLINE
