#include "numeric/SoftExtended.h"

namespace simps::soft {
namespace detail {
namespace {

constexpr std::uint16_t kInvalid = 0x01;
constexpr std::uint16_t kDenormal = 0x02;
constexpr std::uint16_t kZeroDivide = 0x04;
constexpr std::uint16_t kUnderflow = 0x10;
constexpr std::uint64_t kQuietBit = 0x4000'0000'0000'0000;

inline Flagged Infinity(SignBit sign, std::uint16_t flags = 0) {
    return {kIntegerBit, SignExponent(sign, kMaxExp), flags};
}
inline Flagged Zero(SignBit sign) { return {0, sign, 0}; }
// The real indefinite, the NaN an invalid operation gives, with invalid.
inline Flagged Invalid() { return {0xC000'0000'0000'0000, 0xFFFF, kInvalid}; }
inline Flagged WithFlags(Flagged r, std::uint16_t flags) {
    r.flags = static_cast<std::uint16_t>(r.flags | flags);
    return r;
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

}  // namespace

Flagged RoundPackRare(SignBit sign, std::int32_t exp, std::uint64_t sig, std::uint64_t sigExtra) noexcept {
    if (exp >= kMaxExp) return Infinity(sign, kOverflow | kPrecision);
    std::uint16_t flags = 0;
    if (exp == kMaxExp - 1) {
        // The top binade: rounding up may overflow.
        if (sigExtra != 0) {
            flags = kPrecision;
            if (sigExtra > kHalf || (sigExtra == kHalf && (sig & 1) != 0)) {
                if (++sig == 0) return Infinity(sign, kOverflow | kPrecision);
            }
        }
        return {sig, SignExponent(sign, exp), flags};
    }
    // Below the normal range: denormalise, then round once. Underflow means tiny and
    // inexact, tiny judged after rounding to 64 bits with an unbounded exponent.
    bool tiny = exp < 0 || sig != ~std::uint64_t{0} || sigExtra < kHalf;
    ShiftRightJam(sig, sigExtra, static_cast<std::uint32_t>(1 - exp));
    if (sigExtra != 0) {
        flags = tiny ? kUnderflow | kPrecision : kPrecision;
        if (sigExtra > kHalf || (sigExtra == kHalf && (sig & 1) != 0)) ++sig;
    }
    return {sig, SignExponent(sign, (sig & kIntegerBit) != 0 ? 1 : 0), flags};
}

namespace {

// At least one operand is a NaN and none is unsupported.
Flagged PropagateNaN(Bits a, Kind aKind, Bits b, Kind bKind) {
    const std::uint16_t flags = aKind == Kind::SignallingNaN || bKind == Kind::SignallingNaN ? kInvalid : 0;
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
        chosen = SignOf(a) != 0 ? b : a;
    }
    return {chosen.significand | kQuietBit, chosen.signExponent, flags};
}

// The results every arithmetic operation gives alike: an unsupported encoding
// is an invalid operation (the real indefinite, even beside a NaN), and
// otherwise a NaN operand decides the result. True when `result` is set.
inline bool SettledByOperandClass(Bits a, Kind aKind, Bits b, Kind bKind, Flagged& result) {
    if (aKind == Kind::Unsupported || bKind == Kind::Unsupported) {
        result = Invalid();
        return true;
    }
    if (IsNaN(aKind) || IsNaN(bKind)) {
        result = PropagateNaN(a, aKind, b, bKind);
        return true;
    }
    return false;
}

inline std::uint16_t DenormalFlag(Kind aKind, Kind bKind) {
    return aKind == Kind::Denormal || bKind == Kind::Denormal ? kDenormal : 0;
}

}  // namespace

// Operands that are not both normal.
Flagged AddSpecial(Bits a, Bits b, bool subtract) noexcept {
    Kind aKind = Classify(a), bKind = Classify(b);
    if (Flagged settled; SettledByOperandClass(a, aKind, b, bKind, settled)) return settled;
    const std::uint16_t denormal = DenormalFlag(aKind, bKind);
    const SignBit aSign = SignOf(a), bSign = SignOf(b) ^ (subtract ? kNegative : 0);
    if (aKind == Kind::Infinity) {
        if (bKind == Kind::Infinity && aSign != bSign) return Invalid();
        return Infinity(aSign, denormal);
    }
    if (bKind == Kind::Infinity) return Infinity(bSign, denormal);
    if (aKind == Kind::Zero && bKind == Kind::Zero) return Zero(aSign & bSign);
    std::int32_t aExp, bExp;
    std::uint64_t aSig, bSig;
    if (aKind == Kind::Zero) {
        Normalise(b, bExp, bSig);
        return WithFlags(RoundPack(bSign, bExp, bSig, 0), denormal);
    }
    Normalise(a, aExp, aSig);
    if (bKind == Kind::Zero) return WithFlags(RoundPack(aSign, aExp, aSig, 0), denormal);
    Normalise(b, bExp, bSig);
    if (aSign == bSign) return WithFlags(RoundPack(AddMagnitudes(aSign, aExp, aSig, bExp, bSig)), denormal);
    return WithFlags(RoundPack(SubtractMagnitudes(aSign, aExp, aSig, bExp, bSig)), denormal);
}

Flagged MulSpecial(Bits a, Bits b) noexcept {
    Kind aKind = Classify(a), bKind = Classify(b);
    if (Flagged settled; SettledByOperandClass(a, aKind, b, bKind, settled)) return settled;
    const std::uint16_t denormal = DenormalFlag(aKind, bKind);
    const SignBit sign = SignOf(a) ^ SignOf(b);
    if (aKind == Kind::Infinity || bKind == Kind::Infinity) {
        if (aKind == Kind::Zero || bKind == Kind::Zero) return WithFlags(Invalid(), denormal);
        return Infinity(sign, denormal);
    }
    if (aKind == Kind::Zero || bKind == Kind::Zero) return WithFlags(Zero(sign), denormal);
    std::int32_t aExp, bExp;
    std::uint64_t aSig, bSig;
    Normalise(a, aExp, aSig);
    Normalise(b, bExp, bSig);
    return WithFlags(RoundPack(MultiplySignificands(sign, aExp, aSig, bExp, bSig)), denormal);
}

Flagged DivSpecial(Bits a, Bits b) noexcept {
    Kind aKind = Classify(a), bKind = Classify(b);
    if (Flagged settled; SettledByOperandClass(a, aKind, b, bKind, settled)) return settled;
    const SignBit sign = SignOf(a) ^ SignOf(b);
    if (bKind == Kind::Zero && aKind != Kind::Zero && aKind != Kind::Infinity)
        return Infinity(sign, kZeroDivide);  // the unit does not report a denormal dividend here
    const std::uint16_t denormal = DenormalFlag(aKind, bKind);
    if (aKind == Kind::Infinity) {
        if (bKind == Kind::Infinity) return Invalid();
        return Infinity(sign, denormal);
    }
    if (bKind == Kind::Infinity) return WithFlags(Zero(sign), denormal);
    if (bKind == Kind::Zero) return WithFlags(Invalid(), denormal);
    if (aKind == Kind::Zero) return WithFlags(Zero(sign), denormal);
    std::int32_t aExp, bExp;
    std::uint64_t aSig, bSig;
    Normalise(a, aExp, aSig);
    Normalise(b, bExp, bSig);
    return WithFlags(RoundPack(DivideSignificands(sign, aExp, aSig, bExp, bSig)), denormal);
}

namespace {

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
    bool aSign = SignOf(a) != 0, bSign = SignOf(b) != 0;
    if (aKind == Kind::Zero) return bSign ? Order::Greater : Order::Less;
    if (bKind == Kind::Zero) return aSign ? Order::Less : Order::Greater;
    if (aSign != bSign) return aSign ? Order::Less : Order::Greater;
    return CompareSameSign(aSign, a, b);
}

}  // namespace
}  // namespace detail

Order Compare(Bits a, Bits b, bool signalling, std::uint16_t& flags) {
    using namespace detail;
    if (!BothNormal(a, b)) [[unlikely]]
        return CompareSpecial(a, b, signalling, flags);
    if (SignOf(a) != SignOf(b)) return SignOf(a) != 0 ? Order::Less : Order::Greater;
    return CompareSameSign(SignOf(a) != 0, a, b);
}

Bits FromInteger(std::int64_t n) {
    if (n == 0) return {0, 0};
    bool sign = n < 0;
    std::uint64_t magnitude = sign ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    int shift = std::countl_zero(magnitude);
    return {magnitude << shift, detail::SignExponent(sign ? detail::kNegative : 0, detail::kBias + 63 - shift)};
}

}  // namespace simps::soft
