#pragma once
// A test-only hook on the global allocation functions of the GUI test program:
// it can make one chosen allocation fail with std::bad_alloc. AllocationHook.cpp
// replaces operator new and new[]; the program's own code knows nothing of it.

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define SIMPS_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIMPS_LEAK_CHECKER 1
#endif
#endif
#ifdef SIMPS_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace simps::test {

// Counts every operator new / new[] from now on, on any thread; the `n`-th
// (1-based) throws std::bad_alloc, every other one succeeds.
void FailAllocation(std::uint64_t n);
// Disarms the hook; returns the number of allocations counted since it was armed.
std::uint64_t StopFailing();
// Whether the armed allocation has failed.
bool AllocationFailed();

// Arms FailAllocation(n) for its lifetime.
class FailingAllocation {
public:
    explicit FailingAllocation(std::uint64_t n) { FailAllocation(n); }
    ~FailingAllocation() { StopFailing(); }
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
};

// Qt's Gui and Widgets libraries are built without exception support: when an
// allocation inside them fails, the frames between it and the error trap are
// left without running their cleanups, and what they held stays allocated.
// The leak checker ignores what is allocated while this lives.
class LeaksInsideQtIgnored {
public:
    LeaksInsideQtIgnored() {
#ifdef SIMPS_LEAK_CHECKER
        __lsan_disable();
#endif
    }
    ~LeaksInsideQtIgnored() {
#ifdef SIMPS_LEAK_CHECKER
        __lsan_enable();
#endif
    }
    LeaksInsideQtIgnored(const LeaksInsideQtIgnored&) = delete;
    LeaksInsideQtIgnored& operator=(const LeaksInsideQtIgnored&) = delete;
};

}  // namespace simps::test
