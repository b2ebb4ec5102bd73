#pragma once
// Cases for the software extended arithmetic that need no reference at run time:
// operands with the bits and flags the x87 unit gives for them (control word
// 0x037F), one group per encoding class. Shared by the unit tests and the
// cross-built check that runs where no x87 unit exists.

#include <cstdint>
#include <cstdio>
#include <string>

#include "numeric/SoftExtended.h"

namespace simps::soft_test {

using soft::Bits;
using soft::Order;

enum class Op { Add, Sub, Mul, Div, CompareQuiet, CompareSignalling };
inline const char* const kOpNames[] = {"Add", "Sub", "Mul", "Div", "CompareQuiet", "CompareSignalling"};
inline const char* const kOrderNames[] = {"Less", "Equal", "Greater", "Unordered"};

constexpr std::uint16_t kI = 0x01, kD = 0x02, kZ = 0x04, kO = 0x08, kU = 0x10, kP = 0x20;

inline Bits B(int sign, std::uint16_t biasedExponent, std::uint64_t significand) {
    return {significand, static_cast<std::uint16_t>((sign ? 0x8000u : 0u) | (biasedExponent & 0x7FFFu))};
}

inline std::string Show(Bits x) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%d, %04X, %016llX)", x.signExponent >> 15, x.signExponent & 0x7FFF,
                  static_cast<unsigned long long>(x.significand));
    return buf;
}

inline bool IsCompare(Op op) { return op == Op::CompareQuiet || op == Op::CompareSignalling; }

// What one operation gives: bits (arithmetic) or order (comparisons), and flags.
struct Outcome {
    Bits value{0, 0};
    Order order = Order::Unordered;
    std::uint16_t flags = 0;

    bool operator==(const Outcome& o) const {
        return value.significand == o.value.significand && value.signExponent == o.value.signExponent &&
               order == o.order && flags == o.flags;
    }
};

inline std::string Show(Op op, const Outcome& r) {
    char flags[16];
    std::snprintf(flags, sizeof flags, " flags %02X", r.flags);
    return (IsCompare(op) ? std::string(kOrderNames[static_cast<int>(r.order)]) : Show(r.value)) + flags;
}

inline Outcome Soft(Op op, Bits a, Bits b) {
    Outcome r;
    switch (op) {
        case Op::Add: r.value = soft::Add(a, b, r.flags); break;
        case Op::Sub: r.value = soft::Sub(a, b, r.flags); break;
        case Op::Mul: r.value = soft::Mul(a, b, r.flags); break;
        case Op::Div: r.value = soft::Div(a, b, r.flags); break;
        case Op::CompareQuiet: r.order = soft::Compare(a, b, false, r.flags); break;
        case Op::CompareSignalling: r.order = soft::Compare(a, b, true, r.flags); break;
    }
    return r;
}

inline std::string Describe(Op op, Bits a, Bits b) {
    return std::string(kOpNames[static_cast<int>(op)]) + " a=" + Show(a) + " b=" + Show(b);
}

// ---------------------------------------------------------------------------
// Hand-picked cases, one group per encoding class. On x87 machines the unit
// itself confirms every row.

struct Case {
    Op op;
    Bits a, b;
    Bits expected;
    std::uint16_t flags;
};

struct CompareCase {
    Bits a, b;
    Order order;
    std::uint16_t quietFlags, signallingFlags;
};

inline const Case kCases[] = {
    // zeros: the sign of an exact zero
    {Op::Add, B(0, 0x0000, 0x0000000000000000), B(1, 0x0000, 0x0000000000000000), B(0, 0x0000, 0x0000000000000000), 0},
    {Op::Add, B(1, 0x0000, 0x0000000000000000), B(1, 0x0000, 0x0000000000000000), B(1, 0x0000, 0x0000000000000000), 0},
    {Op::Sub, B(1, 0x0000, 0x0000000000000000), B(0, 0x0000, 0x0000000000000000), B(1, 0x0000, 0x0000000000000000), 0},
    {Op::Sub, B(0, 0x3FFF, 0x8000000000000000), B(0, 0x3FFF, 0x8000000000000000), B(0, 0x0000, 0x0000000000000000), 0},
    {Op::Add, B(1, 0x3FFF, 0x8000000000000003), B(0, 0x3FFF, 0x8000000000000003), B(0, 0x0000, 0x0000000000000000), 0},
    {Op::Mul, B(1, 0x0000, 0x0000000000000000), B(0, 0x3FFF, 0x8000000000000000), B(1, 0x0000, 0x0000000000000000), 0},
    {Op::Div, B(0, 0x0000, 0x0000000000000000), B(1, 0x4000, 0xC000000000000000), B(1, 0x0000, 0x0000000000000000), 0},
    {Op::Div, B(0, 0x0000, 0x0000000000000000), B(0, 0x0000, 0x0000000000000000), B(1, 0x7FFF, 0xC000000000000000), kI},
    {Op::Div, B(1, 0x3FFF, 0x8000000000000000), B(0, 0x0000, 0x0000000000000000), B(1, 0x7FFF, 0x8000000000000000), kZ},
    // denormals and pseudo-denormals
    {Op::Add, B(0, 0x0000, 0x0000000000000001), B(0, 0x0000, 0x0000000000000001), B(0, 0x0000, 0x0000000000000002), kD},
    {Op::Add, B(0, 0x0000, 0x7FFFFFFFFFFFFFFF), B(0, 0x0000, 0x0000000000000001), B(0, 0x0001, 0x8000000000000000), kD},
    {Op::Sub, B(0, 0x0001, 0x8000000000000000), B(0, 0x0000, 0x0000000000000001), B(0, 0x0000, 0x7FFFFFFFFFFFFFFF), kD},
    {Op::Mul, B(0, 0x0000, 0x0000000000000003), B(0, 0x3FFE, 0xC000000000000000), B(0, 0x0000, 0x0000000000000002), kD | kU | kP},
    {Op::Mul, B(1, 0x0000, 0x0000000000000001), B(0, 0x3FFE, 0x8000000000000000), B(1, 0x0000, 0x0000000000000000), kD | kU | kP},
    {Op::Mul, B(1, 0x0000, 0x0000000000000001), B(0, 0x3FFE, 0xC000000000000000), B(1, 0x0000, 0x0000000000000001), kD | kU | kP},
    {Op::Mul, B(0, 0x0001, 0xA2EB92502318FA4E), B(0, 0x3FFE, 0xC9210F53EF18D4F6), B(0, 0x0001, 0x8000000000000000), kU | kP},
    {Op::Mul, B(1, 0x0000, 0x7FFFFE0000000000), B(1, 0x3FFF, 0x8000020000080000), B(0, 0x0001, 0x8000000000000000), kD | kP},
    {Op::Div, B(0, 0x3FFF, 0x8000000000000000), B(0, 0x0000, 0x4000000000000000), B(0, 0x7FFE, 0x8000000000000000), kD},
    {Op::Div, B(0, 0x0000, 0x4000000000000000), B(1, 0x0000, 0x0000000000000000), B(1, 0x7FFF, 0x8000000000000000), kZ},
    {Op::Add, B(0, 0x0000, 0x8000000000000001), B(0, 0x0000, 0x0000000000000000), B(0, 0x0001, 0x8000000000000001), kD},
    {Op::Add, B(0, 0x0000, 0x8000000000000000), B(0, 0x0000, 0x7FFFFFFFFFFFFFFF), B(0, 0x0001, 0xFFFFFFFFFFFFFFFF), kD},
    {Op::Mul, B(1, 0x0000, 0xC000000000000000), B(0, 0x3FFF, 0x8000000000000000), B(1, 0x0001, 0xC000000000000000), kD},
    // normals: ties to even, overflow, cancellation
    {Op::Add, B(0, 0x3FFF, 0x8000000000000000), B(0, 0x3FBF, 0x8000000000000000), B(0, 0x3FFF, 0x8000000000000000), kP},
    {Op::Add, B(0, 0x3FFF, 0x8000000000000000), B(0, 0x3FC0, 0xC000000000000000), B(0, 0x3FFF, 0x8000000000000002), kP},
    {Op::Sub, B(0, 0x3FFF, 0x8000000000000000), B(0, 0x3FFE, 0xFFFFFFFFFFFFFFFF), B(0, 0x3FBF, 0x8000000000000000), 0},
    {Op::Add, B(0, 0x7FFE, 0xFFFFFFFFFFFFFFFF), B(0, 0x7FBE, 0x8000000000000000), B(0, 0x7FFF, 0x8000000000000000), kO | kP},
    {Op::Add, B(0, 0x7FFE, 0xFFFFFFFFFFFFFFFF), B(0, 0x7FBD, 0xFFFFFFFFFFFFFFFF), B(0, 0x7FFE, 0xFFFFFFFFFFFFFFFF), kP},
    {Op::Mul, B(1, 0x7FFE, 0x8000000000000000), B(0, 0x4000, 0x8000000000000000), B(1, 0x7FFF, 0x8000000000000000), kO | kP},
    {Op::Div, B(0, 0x3FFF, 0x8000000000000000), B(0, 0x4000, 0xC000000000000000), B(0, 0x3FFD, 0xAAAAAAAAAAAAAAAB), kP},
    {Op::Div, B(1, 0x4001, 0xC000000000000000), B(0, 0x4000, 0xC000000000000000), B(1, 0x4000, 0x8000000000000000), 0},
    {Op::Mul, B(0, 0x3FFF, 0x8000000100000000), B(0, 0x3FFF, 0x8000000180000000), B(0, 0x3FFF, 0x8000000280000003), 0},
    {Op::Div, B(0, 0x0001, 0x8000000000000000), B(0, 0x7FFE, 0x8000000000000000), B(0, 0x0000, 0x0000000000000000), kU | kP},
    // infinities
    {Op::Add, B(0, 0x7FFF, 0x8000000000000000), B(1, 0x7FFF, 0x8000000000000000), B(1, 0x7FFF, 0xC000000000000000), kI},
    {Op::Sub, B(0, 0x7FFF, 0x8000000000000000), B(0, 0x7FFF, 0x8000000000000000), B(1, 0x7FFF, 0xC000000000000000), kI},
    {Op::Add, B(1, 0x7FFF, 0x8000000000000000), B(0, 0x0000, 0x0000000000000001), B(1, 0x7FFF, 0x8000000000000000), kD},
    {Op::Mul, B(0, 0x7FFF, 0x8000000000000000), B(1, 0x0000, 0x0000000000000000), B(1, 0x7FFF, 0xC000000000000000), kI},
    {Op::Mul, B(0, 0x7FFF, 0x8000000000000000), B(1, 0x4000, 0x8000000000000000), B(1, 0x7FFF, 0x8000000000000000), 0},
    {Op::Div, B(0, 0x7FFF, 0x8000000000000000), B(1, 0x7FFF, 0x8000000000000000), B(1, 0x7FFF, 0xC000000000000000), kI},
    {Op::Div, B(1, 0x3FFF, 0x8000000000000000), B(0, 0x7FFF, 0x8000000000000000), B(1, 0x0000, 0x0000000000000000), 0},
    {Op::Div, B(1, 0x7FFF, 0x8000000000000000), B(0, 0x0000, 0x0000000000000000), B(1, 0x7FFF, 0x8000000000000000), 0},
    // NaNs: which one comes out, quieted
    {Op::Add, B(0, 0x7FFF, 0xC000000000000001), B(0, 0x3FFF, 0x8000000000000000), B(0, 0x7FFF, 0xC000000000000001), 0},
    {Op::Add, B(1, 0x3FFF, 0x8000000000000000), B(0, 0x7FFF, 0x8000000000000001), B(0, 0x7FFF, 0xC000000000000001), kI},
    {Op::Sub, B(0, 0x3FFF, 0x8000000000000000), B(0, 0x7FFF, 0xC000000000000002), B(0, 0x7FFF, 0xC000000000000002), 0},
    {Op::Add, B(0, 0x7FFF, 0xC000000000000001), B(1, 0x7FFF, 0xC000000000000002), B(1, 0x7FFF, 0xC000000000000002), 0},
    {Op::Mul, B(1, 0x7FFF, 0xC000000000000005), B(0, 0x7FFF, 0xC000000000000005), B(0, 0x7FFF, 0xC000000000000005), 0},
    {Op::Div, B(0, 0x7FFF, 0xC000000000000005), B(1, 0x7FFF, 0xC000000000000005), B(0, 0x7FFF, 0xC000000000000005), 0},
    {Op::Add, B(0, 0x7FFF, 0x8000000000000005), B(1, 0x7FFF, 0xC000000000000001), B(1, 0x7FFF, 0xC000000000000001), kI},
    {Op::Mul, B(0, 0x7FFF, 0x8000000000000001), B(1, 0x7FFF, 0x8000000000000002), B(1, 0x7FFF, 0xC000000000000002), kI},
    {Op::Div, B(1, 0x7FFF, 0xC000000000000000), B(0, 0x7FFF, 0xC000000000000000), B(0, 0x7FFF, 0xC000000000000000), 0},
    {Op::Add, B(0, 0x7FFF, 0xC000000000000001), B(0, 0x0000, 0x0000000000000001), B(0, 0x7FFF, 0xC000000000000001), 0},
    {Op::Mul, B(0, 0x7FFF, 0x8000000000000001), B(0, 0x7FFF, 0x8000000000000000), B(0, 0x7FFF, 0xC000000000000001), kI},
    // unsupported encodings: unnormals, pseudo-infinities, pseudo-NaNs
    {Op::Add, B(0, 0x3FFF, 0x4000000000000000), B(0, 0x3FFF, 0x8000000000000000), B(1, 0x7FFF, 0xC000000000000000), kI},
    {Op::Mul, B(0, 0x1234, 0x0000000000000000), B(0, 0x0000, 0x0000000000000000), B(1, 0x7FFF, 0xC000000000000000), kI},
    {Op::Sub, B(0, 0x7FFF, 0x0000000000000000), B(0, 0x3FFF, 0x8000000000000000), B(1, 0x7FFF, 0xC000000000000000), kI},
    {Op::Div, B(0, 0x3FFF, 0x8000000000000000), B(1, 0x7FFF, 0x4000000000000001), B(1, 0x7FFF, 0xC000000000000000), kI},
    {Op::Add, B(0, 0x7FFF, 0x0000000000000001), B(0, 0x7FFF, 0xC000000000000001), B(1, 0x7FFF, 0xC000000000000000), kI},
    {Op::Mul, B(0, 0x7FFF, 0x8000000000000001), B(1, 0x0001, 0x7FFFFFFFFFFFFFFF), B(1, 0x7FFF, 0xC000000000000000), kI},
};

// Each pair under fucomi (quiet) and fcomi (signalling): the same order, different flags.
inline const CompareCase kCompareCases[] = {
    {B(0, 0x3FFF, 0x8000000000000000), B(0, 0x4000, 0x8000000000000000), Order::Less, 0, 0},
    {B(1, 0x3FFF, 0x8000000000000000), B(1, 0x4000, 0x8000000000000000), Order::Greater, 0, 0},
    {B(0, 0x0000, 0x0000000000000000), B(1, 0x0000, 0x0000000000000000), Order::Equal, 0, 0},
    {B(1, 0x7FFF, 0x8000000000000000), B(1, 0x7FFE, 0xFFFFFFFFFFFFFFFF), Order::Less, 0, 0},
    {B(0, 0x7FFF, 0x8000000000000000), B(0, 0x7FFF, 0x8000000000000000), Order::Equal, 0, 0},
    {B(0, 0x0000, 0x0000000000000001), B(1, 0x0000, 0x0000000000000000), Order::Greater, kD, kD},
    {B(1, 0x0000, 0x0000000000000001), B(0, 0x0000, 0x0000000000000001), Order::Less, kD, kD},
    {B(0, 0x0000, 0x8000000000000000), B(0, 0x0001, 0x8000000000000000), Order::Equal, kD, kD},
    {B(0, 0x0000, 0x7FFFFFFFFFFFFFFF), B(0, 0x0000, 0x8000000000000000), Order::Less, kD, kD},
    {B(0, 0x7FFF, 0xC000000000000000), B(0, 0x3FFF, 0x8000000000000000), Order::Unordered, 0, kI},
    {B(0, 0x3FFF, 0x8000000000000000), B(1, 0x7FFF, 0x8000000000000001), Order::Unordered, kI, kI},
    {B(0, 0x7FFF, 0xC000000000000000), B(0, 0x0000, 0x0000000000000001), Order::Unordered, 0, kI},
    {B(0, 0x3FFF, 0x4000000000000000), B(0, 0x3FFF, 0x8000000000000000), Order::Unordered, kI, kI},
    {B(0, 0x7FFF, 0x0000000000000000), B(0, 0x7FFF, 0x8000000000000000), Order::Unordered, kI, kI},
};

struct IntegerCase {
    std::int64_t n;
    Bits expected;
};

inline const IntegerCase kIntegerCases[] = {
    {0LL, B(0, 0x0000, 0x0000000000000000)},
    {1LL, B(0, 0x3FFF, 0x8000000000000000)},
    {-1LL, B(1, 0x3FFF, 0x8000000000000000)},
    {3LL, B(0, 0x4000, 0xC000000000000000)},
    {-1000LL, B(1, 0x4008, 0xFA00000000000000)},
    {9223372036854775807LL, B(0, 0x403D, 0xFFFFFFFFFFFFFFFE)},
    {INT64_MIN, B(1, 0x403E, 0x8000000000000000)},
    {4294967297LL, B(0, 0x401F, 0x8000000080000000)},
};

inline Outcome Expected(const Case& c) { return {c.expected, Order::Unordered, c.flags}; }
inline Outcome Expected(const CompareCase& c, bool signalling) {
    return {Bits{0, 0}, c.order, signalling ? c.signallingFlags : c.quietFlags};
}

}  // namespace simps::soft_test
