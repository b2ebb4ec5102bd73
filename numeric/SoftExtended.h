#pragma once
// Extended arithmetic in integers (placeholder until the software arithmetic
// lands: same interface).

#include <cstdint>

namespace simps::soft {

struct Bits {
    std::uint64_t significand;
    std::uint16_t signExponent;
};

// Each returns the result the x87 unit gives at 64-bit precision, rounding to
// nearest even, and ORs the flags it raises (x87 status-word layout) into `flags`.
Bits Add(Bits a, Bits b, std::uint16_t& flags);
Bits Sub(Bits a, Bits b, std::uint16_t& flags);
Bits Mul(Bits a, Bits b, std::uint16_t& flags);
Bits Div(Bits a, Bits b, std::uint16_t& flags);

enum class Order { Less, Equal, Greater, Unordered };
Order Compare(Bits a, Bits b, bool signalling, std::uint16_t& flags);

Bits FromInteger(std::int64_t n);

}  // namespace simps::soft
