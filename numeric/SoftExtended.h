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

#include <cstdint>

namespace simps::soft {

// An 80-bit extended value as the unit stores it: significand with explicit integer bit,
// and sign (bit 15) with the 15-bit biased exponent (bits 0-14).
struct Bits {
    std::uint64_t significand;
    std::uint16_t signExponent;
};

// Flags use the x87 status-word layout: invalid 0x01, denormal 0x02, zero divide 0x04,
// overflow 0x08, underflow 0x10, precision 0x20. Each operation ORs the flags it raises into `flags`.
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

}  // namespace simps::soft
