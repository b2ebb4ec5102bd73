#include "engine/AtomicWait.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace simps::engine {

#if defined(_WIN32)

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

// WaitOnAddress compares the int at the address with `old` after it has
// registered the sleeper, so a wake after that comparison ends the sleep. It
// may also return for nothing: hence the loop.
void AtomicWait(const std::atomic<int>& word, int old) {
    volatile void* address = const_cast<std::atomic<int>*>(&word);
    while (word.load() == old) ::WaitOnAddress(address, &old, sizeof old, INFINITE);
}

void AtomicNotifyOne(std::atomic<int>& word) { ::WakeByAddressSingle(&word); }

void AtomicNotifyAll(std::atomic<int>& word) { ::WakeByAddressAll(&word); }

#else

void AtomicWait(const std::atomic<int>& word, int old) { word.wait(old); }

void AtomicNotifyOne(std::atomic<int>& word) { word.notify_one(); }

void AtomicNotifyAll(std::atomic<int>& word) { word.notify_all(); }

#endif

}  // namespace simps::engine
