#pragma once
// A test-only hook on the global allocation functions of the GUI test program:
// it can make one chosen allocation find no memory. AllocationHook.cpp
// replaces operator new and new[]; the program's own code knows nothing of it.

#include <cstdint>

namespace simps::test {

// Counts every operator new / new[] from now on, on any thread; the `n`-th
// (1-based) finds no memory, once: as for a real failure the new-handler is
// called and the allocation tried again, and without a new-handler it throws
// std::bad_alloc. Every other allocation succeeds.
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

}  // namespace simps::test
