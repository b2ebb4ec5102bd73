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
//
// On the x87 backend the flags and the unit's word are the hardware's; on the
// software backend the flags are a per-thread word that every operation ORs
// into, and the control word is logical only (the software arithmetic always
// computes at 64-bit precision, rounding to nearest, as both program words
// ask). Each thread has its own logical word and flags on either backend.

#include <cstdint>

#include "numeric/Extended.h"

namespace simps {

// The program's control word: 64-bit precision, round to nearest even,
// invalid operation, division by zero and overflow unmasked.
constexpr std::uint16_t StandardControlWord = 0x1332;
// The same with all six exceptions masked, for text-to-number conversion.
constexpr std::uint16_t ConversionControlWord = 0x133F;

namespace fpu {
constexpr std::uint16_t kInvalid = 0x01;
constexpr std::uint16_t kDenormal = 0x02;
constexpr std::uint16_t kZeroDivide = 0x04;
constexpr std::uint16_t kOverflow = 0x08;
constexpr std::uint16_t kUnderflow = 0x10;
constexpr std::uint16_t kInexact = 0x20;
constexpr std::uint16_t kAllExceptions = 0x3F;
// The x87 stack-fault bit: set with kInvalid when a register push or pop
// overflows or underflows the register stack. It has no mask bit of its own,
// so it faults whenever an invalid operation does; the software arithmetic
// never sets it.
constexpr std::uint16_t kStackFault = 0x40;

// The logical control word now in force (StandardControlWord after ResetFpu).
std::uint16_t ControlWord();
// Makes `word` the logical control word; the unit gets it with all exceptions masked.
void LoadControlWord(std::uint16_t word);
// The exceptions that fault under the logical control word (with kStackFault
// whenever kInvalid faults).
std::uint16_t FaultMask();

// The word the arithmetic itself runs under: the x87 unit's control word, or
// the logical word on the software backend. Saved and restored around a
// ControlWordScope so the caller's precision and rounding come back unchanged.
std::uint16_t UnitControlWord();
void RestoreControlWords(std::uint16_t logical, std::uint16_t unit);

#if SIMPS_EXTENDED_X87
// Sticky exception flags of the status word, with the stack-fault bit.
inline std::uint16_t Flags() {
    std::uint16_t sw;
    asm volatile("fnstsw %0" : "=a"(sw) : : "memory");
    return static_cast<std::uint16_t>(sw & (kAllExceptions | kStackFault));
}
// Flags, read only after `v` has been computed: `v` is an input of the read,
// so neither the compiler nor link-time optimisation can move the operation
// that made it past the `fnstsw`.
inline std::uint16_t FlagsAfter(Extended v) {
    std::uint16_t sw;
    asm volatile("fnstsw %0" : "=a"(sw) : "m"(v) : "memory");
    return static_cast<std::uint16_t>(sw & (kAllExceptions | kStackFault));
}
inline void ClearFlags() { asm volatile("fnclex" : : : "memory"); }
#else
inline std::uint16_t Flags() { return softfpu::g_flags; }
// The software flags are ORed in by the operation that made `v`, before `v` exists.
inline std::uint16_t FlagsAfter(Extended) { return softfpu::g_flags; }
inline void ClearFlags() { softfpu::g_flags = 0; }
#endif

// The fault code of the fault table for the first fault among `flags`: a stack
// fault, else invalid operation before division by zero before overflow.
std::uint32_t FaultCode(std::uint16_t flags);

}  // namespace fpu

// Puts the unit into its standard state: registers empty, flags clear,
// 64-bit precision, round to nearest, logical word StandardControlWord.
void ResetFpu();

// Resets the unit and throws the error of the first fault among `flags`
// (the error fpu::FaultCode gives).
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

// After a stretch that ended with the fault flags `faults` (not 0): raises its
// first fault. A register-stack fault belongs to no arithmetic operation a
// replay could find, so it is raised as it is; otherwise the flags are cleared
// and `replay` repeats the stretch's operations with CheckStep after each one.
template <class Replay>
[[noreturn]] void RaiseFirstFault(std::uint16_t faults, Replay&& replay) {
    if (faults & fpu::kStackFault) RaiseFpuFault(faults);
    fpu::ClearFlags();
    replay();
    // A replay that finds no fault means the stretch and the replay differ.
    RaiseFpuFault(fpu::Flags() | fpu::kInvalid);
}

// Runs `stretch` (a callable returning Extended) from clear flags; if it
// faulted, raises its first fault through `replay` (RaiseFirstFault).
// Returns the stretch's value.
template <class Stretch, class Replay>
Extended RunChecked(Stretch&& stretch, Replay&& replay) {
    fpu::ClearFlags();
    Extended v = stretch();
    if (const std::uint16_t faults = FaultFlagsAfter(v); faults != 0) [[unlikely]]
        RaiseFirstFault(faults, replay);
    return v;
}

// Arithmetic for a stretch whose flags are tested only after its end: the
// operators' results, and their flags in the thread's flags once the batch is
// merged (at the latest when it ends). The software arithmetic gathers the
// flags in the batch meanwhile, which spares it a look at the thread's word
// per operation; on the x87 unit the flags are the unit's own all along.
class FlagBatch {
public:
    FlagBatch() = default;
    ~FlagBatch() { Merge(); }
    FlagBatch(const FlagBatch&) = delete;
    FlagBatch& operator=(const FlagBatch&) = delete;

#if SIMPS_EXTENDED_X87
    [[gnu::always_inline]] Extended Add(Extended a, Extended b) { return a + b; }
    [[gnu::always_inline]] Extended Sub(Extended a, Extended b) { return a - b; }
    [[gnu::always_inline]] Extended Mul(Extended a, Extended b) { return a * b; }
    [[gnu::always_inline]] Extended Div(Extended a, Extended b) { return a / b; }
    void Merge() {}  // the unit's flags are the thread's already
#else
    [[gnu::always_inline]] Extended Add(Extended a, Extended b) {
        return Take(soft::AddFlagged(softfpu::ToBits(a), softfpu::ToBits(b)));
    }
    [[gnu::always_inline]] Extended Sub(Extended a, Extended b) {
        return Take(soft::SubFlagged(softfpu::ToBits(a), softfpu::ToBits(b)));
    }
    [[gnu::always_inline]] Extended Mul(Extended a, Extended b) {
        return Take(soft::MulFlagged(softfpu::ToBits(a), softfpu::ToBits(b)));
    }
    [[gnu::always_inline]] Extended Div(Extended a, Extended b) {
        return Take(soft::DivFlagged(softfpu::ToBits(a), softfpu::ToBits(b)));
    }
    // Adds flags raised by operations done outside the batch.
    void Raise(std::uint16_t flags) { flags_ = static_cast<std::uint16_t>(flags_ | flags); }
    // Puts the flags gathered so far into the thread's flags.
    void Merge() {
        if (flags_ != 0) softfpu::g_flags = static_cast<std::uint16_t>(softfpu::g_flags | flags_);
        flags_ = 0;
    }

private:
    [[gnu::always_inline]] Extended Take(soft::Flagged r) {
        flags_ = static_cast<std::uint16_t>(flags_ | r.flags);
        return softfpu::FromBits({r.significand, r.signExponent});
    }

    std::uint16_t flags_ = 0;
#endif
};

// Runs its lifetime under the logical control word `word` from clear flags, and
// puts the caller's words (logical and the unit's own) back with clear flags on
// exit, on every path. Clearing is slow on the unit, so it is done only when a
// flag is set.
class ControlWordScope {
public:
    explicit ControlWordScope(std::uint16_t word) : saved_(fpu::ControlWord()), savedUnit_(fpu::UnitControlWord()) {
        ClearSetFlags();
        fpu::LoadControlWord(word);
    }
    ~ControlWordScope() {
        ClearSetFlags();
        fpu::RestoreControlWords(saved_, savedUnit_);
    }
    ControlWordScope(const ControlWordScope&) = delete;
    ControlWordScope& operator=(const ControlWordScope&) = delete;

private:
    static void ClearSetFlags() {
        if (fpu::Flags() != 0) fpu::ClearFlags();
    }

    std::uint16_t saved_;
    std::uint16_t savedUnit_;
};

}  // namespace simps
