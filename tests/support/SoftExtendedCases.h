/*
 * Supplies operands and expected results for adding, subtracting, multiplying, dividing and
 * comparing 80-bit extended values held as bit patterns, and brings them into one form for
 * checking. An operand pair comes from a fixed table row or from a seeded generator. Soft runs the
 * pair through the software arithmetic, and Expected turns a row into the same Outcome type, so
 * one equality test covers result bits, order and flags. Show and Describe put operands and
 * outcomes into text. The generator's state is its random engine, so a pair depends on the seed
 * and on the draws made before it.
 */
#pragma once
// Cases for the software extended arithmetic, shared by the unit tests and the
// cross-built check that runs where no x87 unit exists: hand-picked operands with
// the bits and flags the x87 unit gives for them (control word 0x037F), and the
// generator of the operand pairs of the differential test.

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>

#include "numeric/SoftExtended.h"

namespace simps::soft_test {

using soft::Bits;
using soft::Order;

// The values index kOpNames, so both lists must keep one order. kOrderNames depends in the same
// way on the enumerators of soft::Order.
enum class Op { Add, Sub, Mul, Div, CompareQuiet, CompareSignalling };
inline const char* const kOpNames[] = {"Add", "Sub", "Mul", "Div", "CompareQuiet", "CompareSignalling"};
inline const char* const kOrderNames[] = {"Less", "Equal", "Greater", "Unordered"};

// Exception flags at their bit positions in the x87 status word: invalid, denormal operand, zero
// divide, overflow, underflow, precision. They combine by OR: kD | kU | kP is 0x32.
constexpr std::uint16_t kI = 0x01, kD = 0x02, kZ = 0x04, kO = 0x08, kU = 0x10, kP = 0x20;

// A nonzero sign sets bit 15, and the exponent is cut to 15 bits so that it cannot spill into the
// sign. B(1, 0x3FFF, 0x8000000000000000) has signExponent 0xBFFF and means -1.0: the exponent bias
// is 0x3FFF and the top significand bit counts as one.
inline Bits B(int sign, std::uint16_t biasedExponent, std::uint64_t significand) {
    return {significand, static_cast<std::uint16_t>((sign ? 0x8000u : 0u) | (biasedExponent & 0x7FFFu))};
}

inline std::string Show(Bits x) {
    char buf[48];
    // The cast is needed because %llX takes unsigned long long, while uint64_t is unsigned long on
    // some platforms.
    std::snprintf(buf, sizeof buf, "(%d, %04X, %016llX)", x.signExponent >> 15, x.signExponent & 0x7FFF,
                  static_cast<unsigned long long>(x.significand));
    return buf;
}

inline bool IsCompare(Op op) { return op == Op::CompareQuiet || op == Op::CompareSignalling; }

// What one operation gives: bits (arithmetic) or order (comparisons), and flags.
struct Outcome {
    // An operation fills either value or order. The other keeps its default on both sides of a
    // check, so it cannot cause a mismatch.
    Bits value{0, 0};
    Order order = Order::Unordered;
    std::uint16_t flags = 0;

    // Compares encodings, not numbers: +0 and -0 differ, a pseudo-denormal differs from the normal
    // of equal value, and a NaN equals itself when its bits match.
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
    // Flags start clear, so that nothing from an earlier operation shows up in this outcome.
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
    // In the table below these differ only where a quiet NaN takes part: it sets kI under the
    // signalling compare alone, while signalling NaNs and unsupported encodings set it under both.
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
    // An int64_t magnitude fits the 64-bit significand, so the conversion is exact and a row needs
    // no flags.
    std::int64_t n;
    Bits expected;
};

// The exponent is 0x3FFF plus the position of the magnitude's top bit, and the significand is the
// magnitude shifted until that bit reaches bit 63. For -1000 the magnitude 0x3E8 has its top bit
// at 9, which gives 0x4008 and 0xFA00000000000000. Zero has no top bit and is encoded as all
// zeros.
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

// Unordered is what Soft leaves in an arithmetic outcome, so it must stay the same as the default
// in Outcome.
inline Outcome Expected(const Case& c) { return {c.expected, Order::Unordered, c.flags}; }
// The zero value likewise matches what Soft leaves untouched for a comparison.
inline Outcome Expected(const CompareCase& c, bool signalling) {
    return {Bits{0, 0}, c.order, signalling ? c.signallingFlags : c.quietFlags};
}

// ---------------------------------------------------------------------------
// Operand pairs: half random 80-bit patterns over every encoding class, half
// chosen where rounding, cancellation and the range limits are hard.

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kDifferentialPairs = 1 << 20;  // per operation
constexpr unsigned kDifferentialSeed = 0x50F7'0000u;   // plus the operation's number

// Draws use the raw engine output with remainders. The standard fixes the sequence of mt19937_64
// but not the results of its distributions, so uniform_int_distribution could give other pairs
// with another library.
class Operands {
public:
    explicit Operands(std::uint64_t seed) : rng_(seed) {}

    void Pair(Op op, std::uint64_t index, Bits& a, Bits& b) {
        // The index only picks the kind of pair and does not seed anything. To get pair n again,
        // start from the same seed and replay the calls from the first one with the same
        // operations.
        if (index % 2 == 0) {
            a = AnyEncoding();
            b = AnyEncoding();
        } else {
            Chosen(op, a, b);
        }
    }

private:
    std::uint64_t Next() { return rng_(); }
    int Sign() { return static_cast<int>(Next() & 1); }
    // Both ends are included: Between(-3, 3) is a remainder of 7 lowered by 3. It needs lo <= hi,
    // since hi == lo - 1 would divide by zero.
    int Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }
    // The sign is drawn after the arguments: every draw happens in one order on every
    // compiler (so each stream of pairs is the same everywhere).
    Bits Signed(int exp, std::uint64_t sig) { return B(Sign(), static_cast<std::uint16_t>(exp), sig); }

    // Random significand bits, or few set bits, or long runs of ones: the shapes
    // that reach carries, ties and sticky bits.
    std::uint64_t Significand() {
        switch (Next() % 4) {
            case 0: {
                std::uint64_t s = 0;
                // Draws may hit the same position, so one to three bits end up set.
                for (int n = Between(1, 3); n > 0; --n) s |= std::uint64_t{1} << (Next() % 64);
                return s;
            }
            case 1: {
                int from = Between(0, 63), to = Between(from, 63);
                // A full run is handled apart because shifting a 64-bit value by 64 is undefined.
                // For from 4 and to 7 the run is 0xF, moved to 0xF0 on the next line.
                std::uint64_t run = (to - from == 63) ? ~std::uint64_t{0} : ((std::uint64_t{1} << (to - from + 1)) - 1);
                // One run in sixteen has a single bit flipped, which breaks the run or adds a
                // stray bit outside it.
                return (run << from) ^ (Next() % 16 == 0 ? std::uint64_t{1} << (Next() % 64) : 0);
            }
            default: return Next();
        }
    }
    // Needs an exponent from 1 to 0x7FFE. With 0 the forced integer bit would make a
    // pseudo-denormal, with 0x7FFF an infinity or a NaN.
    Bits Normal(int exp) { return Signed(exp, Significand() | kIntegerBit); }

    Bits AnyEncoding() {
        // Cases 0 to 12 have a chance of 1 in 16 each; the remaining 3 in 16 fall to unrestricted
        // patterns.
        switch (Next() % 16) {
            case 0: return Signed(0, 0);                                         // zero
            case 1: return Signed(0, Significand() & ~kIntegerBit);              // denormal
            case 2: return Signed(0, Significand() | kIntegerBit);               // pseudo-denormal
            case 3: return Normal(Between(1, 0x7FFE));
            case 4: return Normal(Between(1, 70));                                  // low normals
            case 5: return Normal(Between(0x7FFE - 70, 0x7FFE));                    // high normals
            case 6: return Normal(Between(0x3FFF - 80, 0x3FFF + 80));               // ordinary magnitudes
            case 7: return Signed(0x7FFF, kIntegerBit);                          // infinity
            case 8: return Signed(0x7FFF, Significand() | kIntegerBit | (kIntegerBit >> 1));  // quiet NaN
            case 9: {                                                               // signalling NaN
                // Clearing the quiet bit can leave the integer bit alone, which would encode
                // infinity. The next line then sets the lowest bit, so 0xC000000000000000 becomes
                // 0x8000000000000001.
                std::uint64_t s = (Significand() | kIntegerBit) & ~(kIntegerBit >> 1);
                return Signed(0x7FFF, s == kIntegerBit ? s | 1 : s);
            }
            case 10: return B(1, 0x7FFF, 0xC000000000000000);                      // real indefinite
            case 11: {  // unnormal
                // Drawn in its own statement because the evaluation order of function arguments is
                // unspecified; inside the call, compilers could swap this draw with the one for
                // the significand.
                int exp = Between(1, 0x7FFE);
                return Signed(exp, Significand() & ~kIntegerBit);
            }
            case 12: return Signed(0x7FFF, Next() % 4 == 0 ? 0 : Significand() & ~kIntegerBit);  // pseudo-inf/NaN
            // Two draws in one expression are fine here, as a braced list is evaluated from left
            // to right. A call to B would not guarantee that.
            default: return Bits{Next(), static_cast<std::uint16_t>(Next())};        // any bits
        }
    }

    // A finite operand with the given biased exponent (clamped; 0 gives a denormal).
    Bits Finite(int exp) {
        // Callers pass computed exponents that can fall outside the encodable range, below zero
        // included. Clamping keeps the operand finite, though the result may then miss the
        // caller's target.
        if (exp <= 0) return Signed(0, Significand() & ~kIntegerBit);
        return Normal(exp > 0x7FFE ? 0x7FFE : exp);
    }

    void Chosen(Op op, Bits& a, Bits& b) {
        // Comparisons share the operands of add and subtract, since close values and exponent gaps
        // are what test them too. The product and quotient formulas below would not aim at
        // anything for them.
        const bool additive = op == Op::Add || op == Op::Sub || IsCompare(op);
        switch (Next() % 7) {
            case 0: {  // near each other: cancellation, equal values, neighbours
                a = Finite(Between(0, 0x7FFE));
                int exp = a.signExponent & 0x7FFF;
                exp += Between(-3, 3);
                // A quarter of the pairs get a further gap of up to 70, more than the 64 bits of
                // the significand, so the smaller operand can lie wholly below the larger one's
                // last bit.
                b = Finite(exp + (Next() % 4 == 0 ? Between(-70, 70) : 0));
                // The addition wraps modulo 2^64, so a negative step subtracts. It can also clear
                // the integer bit: 0x8000000000000000 less 1 under a normal exponent is an
                // unnormal.
                if (Next() % 2) b.significand = a.significand + static_cast<std::uint64_t>(Between(-4, 4));
                // Gives b the exponent of a with equal or opposite sign. Together with the line
                // above, this yields values at most four units apart, or exactly equal.
                if (Next() % 4 == 0) b.signExponent = static_cast<std::uint16_t>(a.signExponent ^ (Sign() << 15));
                break;
            }
            case 1: {  // results near overflow
                if (additive) {  // mostly magnitudes that add up
                    a = Finite(0x7FFE - Between(0, 2));
                    // A gap of 60 to 70 puts b around half of a's last unit, which is a gap of 64.
                    // With a all ones, as the next line may set, that half unit decides between
                    // the largest finite value and infinity.
                    b = Finite(0x7FFE - (Next() % 2 ? Between(0, 2) : Between(60, 70)));
                    if (Next() % 4 == 0) a.significand = ~std::uint64_t{0};
                    // Subtraction flips b's sign so that the magnitudes still add. One time in
                    // four the choice is reversed and they cancel instead.
                    int sign = (a.signExponent >> 15) ^ (op == Op::Sub ? 1 : 0) ^ (Next() % 4 == 0 ? 1 : 0);
                    b.signExponent = static_cast<std::uint16_t>((b.signExponent & 0x7FFF) | (sign << 15));
                } else {
                    int exp = Between(0x3FFF, 0x7FFE);
                    a = Finite(exp);
                    int target = 0x7FFE + Between(-2, 1);
                    // Solves for b's exponent: a product has ea + eb - 0x3FFF, a quotient ea - eb
                    // + 0x3FFF, before normalization. For Mul with exp 0x5000 and target 0x7FFE, b
                    // gets 0x6FFD.
                    b = Finite(op == Op::Mul ? target - exp + 0x3FFF : exp - target + 0x3FFF);
                }
                break;
            }
            case 2: {  // results near and below the normal range
                if (additive) {
                    a = Finite(Between(0, 3));
                    b = Finite(Between(0, 70));
                } else {
                    int exp = Between(1, 0x3FFF + 70);
                    a = Finite(exp);
                    // The lowest denormal bit corresponds to biased exponent -62, so targets down
                    // to -70 pass through the whole denormal range and on to results that round to
                    // zero.
                    int target = Between(-70, 3);
                    b = Finite(op == Op::Mul ? target - exp + 0x3FFF : exp - target + 0x3FFF);
                }
                break;
            }
            case 3:  // among denormals and pseudo-denormals
                a = Signed(0, Significand());
                b = Signed(0, Significand());
                if (Next() % 4) a.significand &= ~kIntegerBit;
                if (Next() % 4) b.significand &= ~kIntegerBit;
                if (Next() % 2) b = Finite(Between(1, 0x3FFF + 70));
                // Lets the normal operand be either one, which matters for division, where the
                // roles differ.
                if (Next() % 2) std::swap(a, b);
                break;
            case 4: {  // exact ties at rounding
                if (additive) {  // b is a half, quarter or eighth of a's last unit, or just above it
                    int exp = Between(1, 0x7FFE);
                    a = Signed(exp, Next() | kIntegerBit);
                    int shift = Between(64, 66);
                    b = Finite(exp - shift);
                    // Replaces only the significand and keeps the sign and exponent from Finite.
                    // Half of the draws leave a pure power of two, an exact tie when shift is 64;
                    // the others also set bit 62 and random low bits.
                    b.significand = kIntegerBit | (Next() % 2 ? 0 : (Next() >> 40) << 1 | kIntegerBit >> 1);
                    if (exp - shift <= 0) {  // the same fraction of a's unit as a denormal
                        // Bit k of a denormal weighs as much as biased exponent k - 62. For exp 64
                        // and shift 64 this is bit 62, half of a's last unit. Below bit 0 nothing
                        // can be encoded, so the smallest denormal is used.
                        int bit = 62 + exp - shift;
                        b = Signed(0, bit >= 0 ? std::uint64_t{1} << bit : 1);
                    }
                } else if (op == Op::Mul && Next() % 2) {
                    // Products just below the smallest normal: 2^127 - 2^63 + less than 2^62.
                    using U128 = unsigned __int128;
                    const U128 low = (U128{1} << 127) - (U128{1} << 63) + 1;
                    std::uint64_t x = Next() | kIntegerBit, y = static_cast<std::uint64_t>((low + x - 1) / x);
                    a = Signed(1, x);
                    // The significands multiply to about 2^127 and the exponents add to 0 in the
                    // middle case, which is the smallest normal; the other two draws give about
                    // half and twice that.
                    b = Signed(0x3FFE + Between(-1, 1), y);
                } else if (op == Op::Mul) {  // odd 33-bit significands: 65- or 66-bit products
                    // An odd 65-bit product loses exactly one set bit, which is a tie. With x and
                    // y both 2^32 + 1 it is 2^64 + 2^33 + 1, halfway above 0x8000000100000000,
                    // which is even and so is kept.
                    std::uint64_t x = (Next() >> 31) | (std::uint64_t{1} << 32) | 1;
                    std::uint64_t y = (Next() >> 31) | (std::uint64_t{1} << 32) | 1;
                    // Products near 1, or in and just above the denormals.
                    int exp = Next() % 2 ? Between(0x3FFF - 8, 0x3FFF + 8) : Between(1, 64);
                    a = Signed(exp, x << 31);
                    // An exp above 64 can only come from the range near 1. For the low range exp
                    // cancels out, leaving the product a biased exponent of -66 to 0 before
                    // normalization.
                    b = Signed(exp > 64 ? 0x3FFF : 0x3FFF - exp + Between(-66, 0), y << 31);
                } else {  // power-of-two divisor taking the quotient into the denormals
                    a = Finite(Between(1, 80));
                    // Dividing by a power of two only lowers the exponent, so the bits lost are
                    // a's own low bits. A smallest-exponent a with an odd significand, divided by
                    // 2, loses one set bit: a tie.
                    b = Signed(Between(0x3FFF, 0x3FFF + 80), kIntegerBit);
                }
                break;
            }
            case 5: {  // specials against each other: NaNs of one significand, either sign or kind
                a = AnyEncoding();
                b = Next() % 2 ? a : AnyEncoding();
                if (Next() % 2) b.signExponent ^= 0x8000;
                // Flipping bit 62 turns a quiet NaN into a signalling one or back, and an infinity
                // into a quiet NaN. A signalling NaN whose only payload is elsewhere keeps that
                // payload.
                if (Next() % 2) b.significand ^= kIntegerBit >> 1;
                if (Next() % 4 == 0) b.significand ^= 1;
                break;
            }
            default:  // specials against ordinary values
                a = AnyEncoding();
                b = Finite(Next() % 2 ? Between(0x3FFF - 4, 0x3FFF + 4) : Between(0, 3));
                if (Next() % 2) std::swap(a, b);
                break;
        }
    }

    // Adding, removing or reordering a draw anywhere changes the pairs that follow it for the same
    // seed.
    std::mt19937_64 rng_;
};

}  // namespace simps::soft_test
