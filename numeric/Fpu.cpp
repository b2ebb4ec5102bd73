#include "numeric/Fpu.h"

#include "numeric/Errors.h"

namespace simps {

namespace {
thread_local std::uint16_t g_controlWord = StandardControlWord;

void LoadHardwareWord(std::uint16_t word) {
    std::uint16_t hw = static_cast<std::uint16_t>(word | fpu::kAllExceptions);
    asm volatile("fldcw %0" : : "m"(hw) : "memory");
}
}  // namespace

namespace fpu {
std::uint16_t ControlWord() { return g_controlWord; }

void LoadControlWord(std::uint16_t word) {
    g_controlWord = word;
    LoadHardwareWord(word);
}

std::uint16_t FaultMask() {
    return static_cast<std::uint16_t>(~g_controlWord & (kInvalid | kZeroDivide | kOverflow));
}
}  // namespace fpu

void ResetFpu() {
    asm volatile("fninit\n\tfwait" : : : "memory");
    fpu::LoadControlWord(StandardControlWord);
}

void RaiseFpuFault(std::uint16_t flags) {
    FaultRecord fault{};
    if (flags & fpu::kInvalid)
        fault.code = kStatusFloatInvalidOperation;
    else if (flags & fpu::kZeroDivide)
        fault.code = kStatusFloatDivideByZero;
    else
        fault.code = kStatusFloatOverflow;
    fault.address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
    ResetFpu();
    ErrorFromFault(fault)->Raise();
    __builtin_unreachable();  // Raise always throws
}

}  // namespace simps
