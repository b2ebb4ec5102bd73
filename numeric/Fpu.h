#pragma once
// The floating-point environment.
//
// The logical control word follows the x87 layout: precision control 64-bit,
// round to nearest, and a mask bit per exception. The unit itself always runs
// with every exception masked; an exception whose bit is clear in the logical
// word is a *fault*, found from the sticky status flags. Code runs a stretch of
// arithmetic, then tests the flags once (`FaultFlagsAfter`); when one is set,
// the stretch is replayed with `CheckStep` after every operation so that the
// first faulting operation raises the error (`RaiseFpuFault`).

#include <cstdint>

#include "numeric/Extended.h"

namespace simps {

constexpr std::uint16_t StandardControlWord = 0x1332;    // IE, ZE, OE unmasked
constexpr std::uint16_t ConversionControlWord = 0x133F;  // everything masked

namespace fpu {
constexpr std::uint16_t kInvalid = 0x01;
constexpr std::uint16_t kDenormal = 0x02;
constexpr std::uint16_t kZeroDivide = 0x04;
constexpr std::uint16_t kOverflow = 0x08;
constexpr std::uint16_t kUnderflow = 0x10;
constexpr std::uint16_t kInexact = 0x20;
constexpr std::uint16_t kAllExceptions = 0x3F;

// The logical control word now in force (StandardControlWord after ResetFpu).
std::uint16_t ControlWord();
// Makes `word` the logical control word; the unit gets it with all exceptions masked.
void LoadControlWord(std::uint16_t word);
// The exceptions that fault under the logical control word.
std::uint16_t FaultMask();

// Sticky exception flags of the status word.
inline std::uint16_t Flags() {
    std::uint16_t sw;
    asm volatile("fnstsw %0" : "=a"(sw) : : "memory");
    return static_cast<std::uint16_t>(sw & kAllExceptions);
}
// Flags, read only after `v` has been computed.
inline std::uint16_t FlagsAfter(Extended v) {
    std::uint16_t sw;
    long double x = v.value();
    asm volatile("fnstsw %0" : "=a"(sw) : "f"(x) : "memory");
    return static_cast<std::uint16_t>(sw & kAllExceptions);
}
inline void ClearFlags() { asm volatile("fnclex" : : : "memory"); }

}  // namespace fpu

// Puts the unit into its standard state: registers empty, flags clear,
// 64-bit precision, round to nearest, logical word StandardControlWord.
void ResetFpu();

// Resets the unit and throws the error of the first fault among `flags`
// (invalid operation before division by zero before overflow).
// Precondition: flags & fpu::FaultMask() != 0.
[[noreturn]] void RaiseFpuFault(std::uint16_t flags);

// The faults set so far, if the value `v` ended a stretch.
inline std::uint16_t FaultFlagsAfter(Extended v) { return fpu::FlagsAfter(v) & fpu::FaultMask(); }

// For replays: flags were clear before the operation that produced `v`, so any
// fault flag now set belongs to it.
inline void CheckStep(Extended v) {
    std::uint16_t f = FaultFlagsAfter(v);
    if (f != 0) [[unlikely]]
        RaiseFpuFault(f);
}

// Runs `stretch` (a callable returning Extended) from clear flags; if it faulted,
// clears the flags and runs `replay`, which must repeat the same operations with
// CheckStep after each one and so raises the first fault. Returns the stretch's value.
template <class Stretch, class Replay>
Extended RunChecked(Stretch&& stretch, Replay&& replay) {
    fpu::ClearFlags();
    Extended v = stretch();
    if (FaultFlagsAfter(v) != 0) [[unlikely]] {
        fpu::ClearFlags();
        replay();
        // A replay that finds no fault means the stretch and the replay differ.
        RaiseFpuFault(fpu::Flags() | fpu::kInvalid);
    }
    return v;
}

// Runs its lifetime under the logical control word `word` from clear flags, and
// puts the caller's word back with clear flags on exit, on every path. Clearing
// is slow on the unit, so it is done only when a flag is set.
class ControlWordScope {
public:
    explicit ControlWordScope(std::uint16_t word) : saved_(fpu::ControlWord()) {
        ClearSetFlags();
        fpu::LoadControlWord(word);
    }
    ~ControlWordScope() {
        ClearSetFlags();
        fpu::LoadControlWord(saved_);
    }
    ControlWordScope(const ControlWordScope&) = delete;
    ControlWordScope& operator=(const ControlWordScope&) = delete;

private:
    static void ClearSetFlags() {
        if (fpu::Flags() != 0) fpu::ClearFlags();
    }

    std::uint16_t saved_;
};

}  // namespace simps
