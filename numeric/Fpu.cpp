/*
 * Keeps each thread's logical control word and turns sticky exception flags into thrown errors.
 * The logical word only decides which exceptions count as faults; an x87 unit is loaded with a
 * masked copy, so it does not trap. RaiseFpuFault maps the flags to a fault code, resets the
 * environment and throws through the fault table.
 */
#include "numeric/Fpu.h"

#include "numeric/Errors.h"

namespace simps {

#if !SIMPS_EXTENDED_X87
namespace softfpu {
constinit thread_local std::uint16_t g_flags = 0;
}
#endif

namespace {
thread_local std::uint16_t g_controlWord = StandardControlWord;

void LoadUnitWord([[maybe_unused]] std::uint16_t word) {
#if SIMPS_EXTENDED_X87
    asm volatile("fldcw %0" : : "m"(word) : "memory");
#endif
}
}  // namespace

namespace fpu {
std::uint16_t ControlWord() { return g_controlWord; }

void LoadControlWord(std::uint16_t word) {
    g_controlWord = word;
    // StandardControlWord 0x1332 reaches the unit as 0x133F.
    LoadUnitWord(static_cast<std::uint16_t>(word | kAllExceptions));
}

std::uint16_t FaultMask() {
    // A clear mask bit means the exception faults: 0x1332 gives 0x0D, and 0x4D with the stack
    // fault added, while 0x133F gives 0.
    std::uint16_t mask = static_cast<std::uint16_t>(~g_controlWord & (kInvalid | kZeroDivide | kOverflow));
    if (mask & kInvalid) mask |= kStackFault;
    return mask;
}

std::uint16_t UnitControlWord() {
#if SIMPS_EXTENDED_X87
    std::uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
#else
    return g_controlWord;
#endif
}

void RestoreControlWords(std::uint16_t logical, std::uint16_t unit) {
    g_controlWord = logical;
    // The saved unit word goes back as it was, without forcing the mask bits.
    LoadUnitWord(unit);
}

std::uint32_t FaultCode(std::uint16_t flags) {
    if (flags & kStackFault) return kStatusFloatStackCheck;
    if (flags & kInvalid) return kStatusFloatInvalidOperation;
    if (flags & kZeroDivide) return kStatusFloatDivideByZero;
    // Overflow is what remains, so the flags passed in must hold at least one fault.
    return kStatusFloatOverflow;
}
}  // namespace fpu

void ResetFpu() {
#if SIMPS_EXTENDED_X87
    // fninit empties the register stack: every register is clobbered.
    asm volatile("fninit\n\tfwait"
                 :
                 :
                 : "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
#else
    softfpu::g_flags = 0;
#endif
    // Must follow fninit, which loads a control word of its own.
    fpu::LoadControlWord(StandardControlWord);
}

void RaiseFpuFault(std::uint16_t flags) {
    FaultRecord fault{};
    fault.code = fpu::FaultCode(flags);
#if defined(__EMSCRIPTEN__)
    fault.address = 0;  // WebAssembly's code has no addresses to give
#else
    fault.address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
#endif
    // Done before the throw, so handlers start with clear flags and the standard word; the flags
    // argument is a copy and the code is already taken from it.
    ResetFpu();
    ErrorFromFault(fault)->Raise();
    __builtin_unreachable();  // Raise always throws
}

}  // namespace simps
