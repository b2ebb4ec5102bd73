#pragma once
// A caller whose x87 unit runs under a word of its own, for checking that a
// conversion sets the program's word for its duration and gives the caller's back.

#include <cstdint>
#include <thread>

#include "numeric/Fpu.h"

namespace simps::test {

#if SIMPS_EXTENDED_X87
// 53-bit precision, rounding up, every exception masked.
constexpr std::uint16_t kDoubleRoundingUpWord = 0x0A7F;

// Runs `body` on a new thread whose unit control word is `word`; returns the
// unit's word on that thread after `body`.
template <class Body>
std::uint16_t RunUnderUnitWord(std::uint16_t word, Body&& body) {
    std::uint16_t after = 0;
    std::thread thread([&] {
        asm volatile("fldcw %0" : : "m"(word) : "memory");
        body();
        after = fpu::UnitControlWord();
    });
    thread.join();
    return after;
}
#endif

}  // namespace simps::test
