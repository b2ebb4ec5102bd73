/*
 * Stores the caller's return address in a shared variable before raising the error, so it outlives
 * the stack unwinding.
 */
#include "ui/RaiseError.h"

#include "ui/Platform.h"

namespace simps {
namespace {
const void* g_raiseAddress = nullptr;
}

SIMPS_NOINLINE void RaiseError(const Exception& error) {
    g_raiseAddress = SIMPS_RETURN_ADDRESS();
    error.Raise();
    __builtin_unreachable();
}

const void* LastRaiseAddress() { return g_raiseAddress; }
void ForgetRaiseAddress() { g_raiseAddress = nullptr; }

}  // namespace simps
