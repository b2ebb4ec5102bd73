#include "ui/RaiseError.h"

namespace simps {
namespace {
const void* g_raiseAddress = nullptr;
}

[[gnu::noinline]] void RaiseError(const Exception& error) {
    g_raiseAddress = __builtin_extract_return_addr(__builtin_return_address(0));
    error.Raise();
    __builtin_unreachable();
}

const void* LastRaiseAddress() { return g_raiseAddress; }
void ForgetRaiseAddress() { g_raiseAddress = nullptr; }

}  // namespace simps
