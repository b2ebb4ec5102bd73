// Replaces the global allocation functions of the GUI test program with ones
// that can fail on demand (AllocationHook.h). Unarmed they cost one relaxed load.
#include "AllocationHook.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_armed{false};
std::atomic<bool> g_failed{false};
std::atomic<std::uint64_t> g_count{0};
std::atomic<std::uint64_t> g_target{0};

// False when this allocation is the one to fail.
bool MaySucceed() {
    if (!g_armed.load(std::memory_order_relaxed)) return true;
    const std::uint64_t number = g_count.fetch_add(1, std::memory_order_relaxed) + 1;
    if (number != g_target.load(std::memory_order_relaxed)) return true;
    g_failed.store(true, std::memory_order_relaxed);
    return false;
}

// As the standard's operator new: when memory runs out, the new-handler (if
// any) is called, and the allocation tried again; without one, std::bad_alloc.
void* Allocate(std::size_t size) {
    bool failing = !MaySucceed();
    for (;;) {
        if (!failing) {
            if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
        }
        failing = false;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* AllocateNoThrow(std::size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace simps::test {

void FailAllocation(std::uint64_t n) {
    g_armed.store(false);
    g_count.store(0);
    g_failed.store(false);
    g_target.store(n);
    g_armed.store(true);
}

std::uint64_t StopFailing() {
    g_armed.store(false);
    return g_count.load();
}

bool AllocationFailed() { return g_failed.load(); }

}  // namespace simps::test
