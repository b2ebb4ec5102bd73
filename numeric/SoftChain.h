#pragma once
// Chains of the software arithmetic's operations on normal values, kept
// unpacked from one operation to the next.
//
// A chain operation takes normal operands and gives exactly the bits and the
// flags of the same operation of SoftExtended.h, when its result is a normal
// number of the common range (exponent 1 to 0x7FFD before rounding, or a
// scaling that stays there); then only precision can be raised. For any other
// result it returns false and leaves `out` and `flags` unspecified: the caller
// drops what the chain computed and repeats it with the general operations,
// which settle every case. So a chain skips the general operations' tests of
// their operands' encodings, and packing and unpacking between operations,
// but rounds in the one place they round.

#include <cstdint>

#include "numeric/SoftExtended.h"

namespace simps::soft {

// A normal number: significand with its integer bit set, biased exponent
// 1 to 0x7FFE, sign 0 or 0x8000 (as in signExponent).
struct Normal {
    std::uint64_t sig;
    std::int32_t exp;
    std::uint32_t sign;
};

[[gnu::always_inline]] inline bool Unpack(Bits x, Normal& out) {
    if (!detail::IsNormal(x)) return false;
    out = {x.significand, detail::ExpOf(x), detail::SignOf(x)};
    return true;
}

[[gnu::always_inline]] inline Bits Pack(Normal v) {
    return {v.sig, static_cast<std::uint16_t>(v.sign | static_cast<std::uint32_t>(v.exp))};
}

namespace detail {

[[gnu::always_inline]] inline bool RoundNormal(Unrounded u, Normal& out, std::uint16_t& flags) {
    if (!InCommonRange(u.exp)) [[unlikely]]
        return false;
    if (u.sigExtra != 0) flags |= kPrecision;
    out.sig = RoundCommon(u.exp, u.sig, u.sigExtra);
    out.exp = u.exp;
    out.sign = u.sign;
    return true;
}

}  // namespace detail

// a * b.
[[gnu::always_inline]] inline bool MulNormal(Normal a, Normal b, Normal& out, std::uint16_t& flags) {
    return detail::RoundNormal(
        detail::MultiplySignificands(static_cast<detail::SignBit>(a.sign ^ b.sign), a.exp, a.sig, b.exp, b.sig), out,
        flags);
}

// a + b (false also for an exact zero sum).
[[gnu::always_inline]] inline bool AddNormal(Normal a, Normal b, Normal& out, std::uint16_t& flags) {
    const auto sign = static_cast<detail::SignBit>(a.sign);
    if (a.sign == b.sign) return detail::RoundNormal(detail::AddMagnitudes(sign, a.exp, a.sig, b.exp, b.sig), out, flags);
    return detail::RoundNormal(detail::SubtractMagnitudes(sign, a.exp, a.sig, b.exp, b.sig), out, flags);
}

// a / b.
[[gnu::always_inline]] inline bool DivNormal(Normal a, Normal b, Normal& out, std::uint16_t& flags) {
    return detail::RoundNormal(
        detail::DivideSignificands(static_cast<detail::SignBit>(a.sign ^ b.sign), a.exp, a.sig, b.exp, b.sig), out,
        flags);
}

// a * 2^k, exact (the product with a power of two, as Mul gives it).
[[gnu::always_inline]] inline bool ScaleNormal(Normal a, std::int32_t k, Normal& out) {
    if (!detail::InCommonRange(a.exp + k)) [[unlikely]]
        return false;
    out = {a.sig, a.exp + k, a.sign};
    return true;
}

}  // namespace simps::soft
