#include "numeric/SoftExtended.h"

#include <bit>
#include <utility>

namespace simps::soft {
namespace {

constexpr std::uint16_t kInvalid = 0x01;
constexpr std::uint16_t kDenormal = 0x02;
constexpr std::uint16_t kZeroDivide = 0x04;
constexpr std::uint16_t kOverflow = 0x08;
constexpr std::uint16_t kUnderflow = 0x10;
constexpr std::uint16_t kPrecision = 0x20;

constexpr std::int32_t kBias = 0x3FFF;
constexpr std::int32_t kMaxExp = 0x7FFF;
constexpr std::uint64_t kIntegerBit = 0x8000'0000'0000'0000;
constexpr std::uint64_t kQuietBit = 0x4000'0000'0000'0000;
constexpr std::uint64_t kHalf = kIntegerBit;  // of `sigExtra`: exactly half a unit in the last place

// The real indefinite: the NaN an invalid operation gives.
constexpr Bits kIndefinite{0xC000'0000'0000'0000, 0xFFFF};

inline Bits Pack(bool sign, std::int32_t exp, std::uint64_t sig) {
    return {sig, static_cast<std::uint16_t>((sign ? 0x8000u : 0u) | static_cast<std::uint32_t>(exp))};
}
inline bool SignOf(Bits x) { return (x.signExponent & 0x8000u) != 0; }
inline std::int32_t ExpOf(Bits x) { return x.signExponent & 0x7FFF; }

// A normal: exponent 1 to 0x7FFE with the integer bit set.
inline bool IsNormal(Bits x) {
    return static_cast<std::uint32_t>(ExpOf(x) - 1) < kMaxExp - 1 && (x.significand & kIntegerBit) != 0;
}

enum class Kind { Zero, Denormal, Normal, Infinity, QuietNaN, SignallingNaN, Unsupported };

// Denormal covers the pseudo-denormals (exponent 0, integer bit set); Unsupported
// covers unnormals, pseudo-infinities and pseudo-NaNs (integer bit clear).
Kind Classify(Bits x) {
    std::int32_t exp = ExpOf(x);
    std::uint64_t sig = x.significand;
    if (exp == 0) return sig == 0 ? Kind::Zero : Kind::Denormal;
    if ((sig & kIntegerBit) == 0) return Kind::Unsupported;
    if (exp != kMaxExp) return Kind::Normal;
    if ((sig << 1) == 0) return Kind::Infinity;
    return (sig & kQuietBit) != 0 ? Kind::QuietNaN : Kind::SignallingNaN;
}
inline bool IsNaN(Kind k) { return k == Kind::QuietNaN || k == Kind::SignallingNaN; }

// A finite non-zero operand as exponent and significand with the integer bit set;
// a denormal gets an exponent below 1.
inline void Normalise(Bits x, std::int32_t& exp, std::uint64_t& sig) {
    exp = ExpOf(x);
    sig = x.significand;
    if (exp == 0) {
        int shift = std::countl_zero(sig);
        sig <<= shift;
        exp = 1 - shift;
    }
}

// sig:sigExtra >>= count (count >= 1); every bit shifted out of sigExtra is ORed into its bit 0.
inline void ShiftRightJam(std::uint64_t& sig, std::uint64_t& sigExtra, std::uint32_t count) {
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

// As ShiftRightJam from sigExtra = 0, shorter for the common count below 64.
inline void ShiftRightIntoExtra(std::uint64_t& sig, std::uint64_t& sigExtra, std::uint32_t count) {
    if (count < 64) [[likely]] {
        sigExtra = sig << (64 - count);
        sig >>= count;
    } else {
        sigExtra = 0;
        ShiftRightJam(sig, sigExtra, count);
    }
}

// a * b as hi:lo.
inline void Multiply64(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo) {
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
inline std::uint64_t Divide128(std::uint64_t hi, std::uint64_t lo, std::uint64_t divisor, std::uint64_t& remainder) {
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

Bits Infinity(bool sign) { return Pack(sign, kMaxExp, kIntegerBit); }
Bits Zero(bool sign) { return Pack(sign, 0, 0); }

[[gnu::noinline]] Bits RoundPackRare(bool sign, std::int32_t exp, std::uint64_t sig, std::uint64_t sigExtra,
                                     std::uint16_t& flags) {
    if (exp >= kMaxExp) {
        flags |= kOverflow | kPrecision;
        return Infinity(sign);
    }
    // Below the normal range: denormalise, then round once. Underflow means tiny and
    // inexact, tiny judged after rounding to 64 bits with an unbounded exponent.
    bool tiny = exp < 0 || sig != ~std::uint64_t{0} || sigExtra < kHalf;
    ShiftRightJam(sig, sigExtra, static_cast<std::uint32_t>(1 - exp));
    if (sigExtra != 0) {
        flags |= tiny ? kUnderflow | kPrecision : kPrecision;
        if (sigExtra > kHalf || (sigExtra == kHalf && (sig & 1) != 0)) ++sig;
    }
    return Pack(sign, (sig & kIntegerBit) != 0 ? 1 : 0, sig);
}

// The one place that rounds and raises precision, underflow and overflow.
// sig has its integer bit set; the value is sig:sigExtra * 2^(exp - kBias - 63).
inline Bits RoundPack(bool sign, std::int32_t exp, std::uint64_t sig, std::uint64_t sigExtra, std::uint16_t& flags) {
    if (static_cast<std::uint32_t>(exp - 1) >= kMaxExp - 1) [[unlikely]]
        return RoundPackRare(sign, exp, sig, sigExtra, flags);
    if (sigExtra != 0) {
        flags |= kPrecision;
        if (sigExtra > kHalf || (sigExtra == kHalf && (sig & 1) != 0)) {
            if (++sig == 0) {
                sig = kIntegerBit;
                if (++exp == kMaxExp) {
                    flags |= kOverflow;
                    return Infinity(sign);
                }
            }
        }
    }
    return Pack(sign, exp, sig);
}

// |a| + |b| with the sign given; both significands have their integer bit set.
inline Bits AddMagnitudes(bool sign, std::int32_t aExp, std::uint64_t aSig, std::int32_t bExp, std::uint64_t bSig,
                          std::uint16_t& flags) {
    if (aExp < bExp) {
        std::swap(aExp, bExp);
        std::swap(aSig, bSig);
    }
    std::uint64_t sigExtra = 0;
    if (aExp != bExp) ShiftRightIntoExtra(bSig, sigExtra, static_cast<std::uint32_t>(aExp - bExp));
    std::uint64_t sig = aSig + bSig;
    if (sig < aSig) {
        sigExtra = (sig << 63) | (sigExtra >> 1) | (sigExtra & 1);
        sig = (sig >> 1) | kIntegerBit;
        ++aExp;
    }
    return RoundPack(sign, aExp, sig, sigExtra, flags);
}

// |a| - |b|, carrying a's sign when |a| is the larger; both significands have their integer bit set.
inline Bits SubtractMagnitudes(bool sign, std::int32_t aExp, std::uint64_t aSig, std::int32_t bExp, std::uint64_t bSig,
                               std::uint16_t& flags) {
    if (aExp < bExp || (aExp == bExp && aSig < bSig)) {
        std::swap(aExp, bExp);
        std::swap(aSig, bSig);
        sign = !sign;
    }
    if (aExp == bExp) {
        std::uint64_t sig = aSig - bSig;
        if (sig == 0) return Zero(false);
        int shift = std::countl_zero(sig);
        return RoundPack(sign, aExp - shift, sig << shift, 0, flags);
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
        int shift = std::countl_zero(sig);
        if (shift != 0) {
            sig = (sig << shift) | (lo >> (64 - shift));
            lo <<= shift;
            aExp -= shift;
        }
    }
    return RoundPack(sign, aExp, sig, lo, flags);
}

inline Bits MultiplySignificands(bool sign, std::int32_t aExp, std::uint64_t aSig, std::int32_t bExp,
                                 std::uint64_t bSig, std::uint16_t& flags) {
    std::uint64_t sig, sigExtra;
    Multiply64(aSig, bSig, sig, sigExtra);
    std::int32_t exp = aExp + bExp - kBias + 1;
    if ((sig & kIntegerBit) == 0) {
        sig = (sig << 1) | (sigExtra >> 63);
        sigExtra <<= 1;
        --exp;
    }
    return RoundPack(sign, exp, sig, sigExtra, flags);
}

inline Bits DivideSignificands(bool sign, std::int32_t aExp, std::uint64_t aSig, std::int32_t bExp,
                               std::uint64_t bSig, std::uint16_t& flags) {
    std::int32_t exp = aExp - bExp + kBias;
    std::uint64_t hi = aSig, lo = 0;
    if (aSig >= bSig) {
        lo = aSig << 63;
        hi = aSig >> 1;
    } else {
        --exp;
    }
    std::uint64_t remainder;
    std::uint64_t sig = Divide128(hi, lo, bSig, remainder);
    // Only where the rest lies matters: below, at or above half a unit.
    std::uint64_t sigExtra = 0;
    if (remainder != 0) {
        if (remainder >= kIntegerBit || (remainder << 1) > bSig)
            sigExtra = kHalf | 1;
        else
            sigExtra = (remainder << 1) == bSig ? kHalf : 1;
    }
    return RoundPack(sign, exp, sig, sigExtra, flags);
}

// At least one operand is a NaN and none is unsupported.
Bits PropagateNaN(Bits a, Kind aKind, Bits b, Kind bKind, std::uint16_t& flags) {
    if (aKind == Kind::SignallingNaN || bKind == Kind::SignallingNaN) flags |= kInvalid;
    Bits chosen;
    if (!IsNaN(bKind)) {
        chosen = a;
    } else if (!IsNaN(aKind)) {
        chosen = b;
    } else if (aKind != bKind) {
        chosen = aKind == Kind::QuietNaN ? a : b;
    } else if (a.significand != b.significand) {
        chosen = a.significand > b.significand ? a : b;
    } else {
        chosen = SignOf(a) ? b : a;
    }
    chosen.significand |= kQuietBit;
    return chosen;
}

// The results every arithmetic operation gives alike: an unsupported encoding
// is an invalid operation (the real indefinite, even beside a NaN), and
// otherwise a NaN operand decides the result. True when `result` is set.
inline bool SettledByOperandClass(Bits a, Kind aKind, Bits b, Kind bKind, std::uint16_t& flags, Bits& result) {
    if (aKind == Kind::Unsupported || bKind == Kind::Unsupported) {
        flags |= kInvalid;
        result = kIndefinite;
        return true;
    }
    if (IsNaN(aKind) || IsNaN(bKind)) {
        result = PropagateNaN(a, aKind, b, bKind, flags);
        return true;
    }
    return false;
}

// Operands that are not both normal.
[[gnu::noinline]] Bits AddSpecial(Bits a, Bits b, bool subtract, std::uint16_t& flags) {
    Kind aKind = Classify(a), bKind = Classify(b);
    if (Bits settled; SettledByOperandClass(a, aKind, b, bKind, flags, settled)) return settled;
    if (aKind == Kind::Denormal || bKind == Kind::Denormal) flags |= kDenormal;
    bool aSign = SignOf(a), bSign = SignOf(b) != subtract;
    if (aKind == Kind::Infinity) {
        if (bKind == Kind::Infinity && aSign != bSign) {
            flags |= kInvalid;
            return kIndefinite;
        }
        return Infinity(aSign);
    }
    if (bKind == Kind::Infinity) return Infinity(bSign);
    if (aKind == Kind::Zero && bKind == Kind::Zero) return Zero(aSign && bSign);
    std::int32_t aExp, bExp;
    std::uint64_t aSig, bSig;
    if (aKind == Kind::Zero) {
        Normalise(b, bExp, bSig);
        return RoundPack(bSign, bExp, bSig, 0, flags);
    }
    Normalise(a, aExp, aSig);
    if (bKind == Kind::Zero) return RoundPack(aSign, aExp, aSig, 0, flags);
    Normalise(b, bExp, bSig);
    if (aSign == bSign) return AddMagnitudes(aSign, aExp, aSig, bExp, bSig, flags);
    return SubtractMagnitudes(aSign, aExp, aSig, bExp, bSig, flags);
}

inline Bits AddOrSubtract(Bits a, Bits b, bool subtract, std::uint16_t& flags) {
    if (!(IsNormal(a) && IsNormal(b))) [[unlikely]]
        return AddSpecial(a, b, subtract, flags);
    bool aSign = SignOf(a), bSign = SignOf(b) != subtract;
    if (aSign == bSign) return AddMagnitudes(aSign, ExpOf(a), a.significand, ExpOf(b), b.significand, flags);
    return SubtractMagnitudes(aSign, ExpOf(a), a.significand, ExpOf(b), b.significand, flags);
}

[[gnu::noinline]] Bits MulSpecial(Bits a, Bits b, std::uint16_t& flags) {
    Kind aKind = Classify(a), bKind = Classify(b);
    if (Bits settled; SettledByOperandClass(a, aKind, b, bKind, flags, settled)) return settled;
    if (aKind == Kind::Denormal || bKind == Kind::Denormal) flags |= kDenormal;
    bool sign = SignOf(a) != SignOf(b);
    if (aKind == Kind::Infinity || bKind == Kind::Infinity) {
        if (aKind == Kind::Zero || bKind == Kind::Zero) {
            flags |= kInvalid;
            return kIndefinite;
        }
        return Infinity(sign);
    }
    if (aKind == Kind::Zero || bKind == Kind::Zero) return Zero(sign);
    std::int32_t aExp, bExp;
    std::uint64_t aSig, bSig;
    Normalise(a, aExp, aSig);
    Normalise(b, bExp, bSig);
    return MultiplySignificands(sign, aExp, aSig, bExp, bSig, flags);
}

[[gnu::noinline]] Bits DivSpecial(Bits a, Bits b, std::uint16_t& flags) {
    Kind aKind = Classify(a), bKind = Classify(b);
    if (Bits settled; SettledByOperandClass(a, aKind, b, bKind, flags, settled)) return settled;
    bool sign = SignOf(a) != SignOf(b);
    if (bKind == Kind::Zero && aKind != Kind::Zero && aKind != Kind::Infinity) {
        flags |= kZeroDivide;  // the unit does not report a denormal dividend here
        return Infinity(sign);
    }
    if (aKind == Kind::Denormal || bKind == Kind::Denormal) flags |= kDenormal;
    if (aKind == Kind::Infinity) {
        if (bKind == Kind::Infinity) {
            flags |= kInvalid;
            return kIndefinite;
        }
        return Infinity(sign);
    }
    if (bKind == Kind::Infinity) return Zero(sign);
    if (bKind == Kind::Zero) {
        flags |= kInvalid;
        return kIndefinite;
    }
    if (aKind == Kind::Zero) return Zero(sign);
    std::int32_t aExp, bExp;
    std::uint64_t aSig, bSig;
    Normalise(a, aExp, aSig);
    Normalise(b, bExp, bSig);
    return DivideSignificands(sign, aExp, aSig, bExp, bSig, flags);
}

// Exponent and significand order the magnitudes of finite values and infinities when
// denormals count as exponent 1 (so pseudo-denormals equal their normal twins).
inline std::int32_t OrderingExp(Bits x) { return ExpOf(x) == 0 ? 1 : ExpOf(x); }

// Same sign, both finite non-zero or infinite: the order of the magnitudes, turned for negatives.
inline Order CompareSameSign(bool sign, Bits a, Bits b) {
    std::int32_t aExp = OrderingExp(a), bExp = OrderingExp(b);
    if (aExp == bExp && a.significand == b.significand) return Order::Equal;
    bool smaller = aExp != bExp ? aExp < bExp : a.significand < b.significand;
    return smaller != sign ? Order::Less : Order::Greater;
}

[[gnu::noinline]] Order CompareSpecial(Bits a, Bits b, bool signalling, std::uint16_t& flags) {
    Kind aKind = Classify(a), bKind = Classify(b);
    if (aKind == Kind::Unsupported || bKind == Kind::Unsupported) {
        flags |= kInvalid;
        return Order::Unordered;
    }
    if (IsNaN(aKind) || IsNaN(bKind)) {
        if (signalling || aKind == Kind::SignallingNaN || bKind == Kind::SignallingNaN) flags |= kInvalid;
        return Order::Unordered;
    }
    if (aKind == Kind::Denormal || bKind == Kind::Denormal) flags |= kDenormal;
    if (aKind == Kind::Zero && bKind == Kind::Zero) return Order::Equal;
    bool aSign = SignOf(a), bSign = SignOf(b);
    if (aKind == Kind::Zero) return bSign ? Order::Greater : Order::Less;
    if (bKind == Kind::Zero) return aSign ? Order::Less : Order::Greater;
    if (aSign != bSign) return aSign ? Order::Less : Order::Greater;
    return CompareSameSign(aSign, a, b);
}

}  // namespace

Bits Add(Bits a, Bits b, std::uint16_t& flags) { return AddOrSubtract(a, b, false, flags); }
Bits Sub(Bits a, Bits b, std::uint16_t& flags) { return AddOrSubtract(a, b, true, flags); }

Bits Mul(Bits a, Bits b, std::uint16_t& flags) {
    if (!(IsNormal(a) && IsNormal(b))) [[unlikely]]
        return MulSpecial(a, b, flags);
    return MultiplySignificands(SignOf(a) != SignOf(b), ExpOf(a), a.significand, ExpOf(b), b.significand, flags);
}

Bits Div(Bits a, Bits b, std::uint16_t& flags) {
    if (!(IsNormal(a) && IsNormal(b))) [[unlikely]]
        return DivSpecial(a, b, flags);
    return DivideSignificands(SignOf(a) != SignOf(b), ExpOf(a), a.significand, ExpOf(b), b.significand, flags);
}

Order Compare(Bits a, Bits b, bool signalling, std::uint16_t& flags) {
    if (!(IsNormal(a) && IsNormal(b))) [[unlikely]]
        return CompareSpecial(a, b, signalling, flags);
    if (SignOf(a) != SignOf(b)) return SignOf(a) ? Order::Less : Order::Greater;
    return CompareSameSign(SignOf(a), a, b);
}

Bits FromInteger(std::int64_t n) {
    if (n == 0) return Zero(false);
    bool sign = n < 0;
    std::uint64_t magnitude = sign ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    int shift = std::countl_zero(magnitude);
    return Pack(sign, kBias + 63 - shift, magnitude << shift);
}

}  // namespace simps::soft
