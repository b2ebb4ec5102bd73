#pragma once
// Sleeping until an atomic int changes, and waking its sleepers: how the
// parallel sum's threads hand blocks to each other. A wake that comes between
// a sleeper's last look at the value and its sleep is never lost.
//
// On Linux (and wherever else the standard library's wait is sound) these are
// std::atomic<int>::wait and notify, which libstdc++ builds on the futex. On
// Windows they are WaitOnAddress and WakeByAddress: MinGW's libstdc++ 12 has
// no futex there and builds wait and notify from a condition variable that
// loses wake-ups, so a sum could sleep for ever.

#include <atomic>

namespace simps::engine {

// Returns once `word` holds a value other than `old` (it may have changed back
// since). Loads with sequential consistency.
void AtomicWait(const std::atomic<int>& word, int old);

// Wakes one thread sleeping in AtomicWait on `word`.
void AtomicNotifyOne(std::atomic<int>& word);

// Wakes every thread sleeping in AtomicWait on `word`.
void AtomicNotifyAll(std::atomic<int>& word);

}  // namespace simps::engine
