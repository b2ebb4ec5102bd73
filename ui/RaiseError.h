#pragma once
// Raising an error at a known point of failure.

#include <cstdint>

#include "numeric/Errors.h"

namespace simps {

// Throws `error` as its own class and remembers the return address of this
// call: the point of failure that the start-up error box reports.
[[noreturn]] void RaiseError(const Exception& error);

// The address remembered by the last RaiseError; nullptr after ForgetRaiseAddress.
const void* LastRaiseAddress();
void ForgetRaiseAddress();

}  // namespace simps
