/*
 * The new-handler frees a spare block so a failed allocation can succeed, and CheckMemory later
 * turns that into one error.
 */
#include "ui/MemoryReserve.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "numeric/Errors.h"

namespace simps {

namespace {

constexpr std::size_t kReserveBytes = std::size_t{1} << 20;

std::atomic<void*> g_reserve{nullptr};
std::atomic<bool> g_spent{false};

void GiveBackReserve() {
    // The exchange hands the block to one thread; returning lets operator new try again.
    void* reserve = g_reserve.exchange(nullptr);
    if (reserve == nullptr) throw std::bad_alloc();
    std::free(reserve);
    g_spent.store(true);
}

}  // namespace

void InstallMemoryReserve() {
    RenewMemoryReserve();
    std::set_new_handler(GiveBackReserve);
}

void CheckMemory() {
    if (g_spent.exchange(false)) OutOfMemoryError().Raise();
}

void RenewMemoryReserve() {
    if (g_reserve.load() != nullptr) return;
    // malloc reports failure as null without entering the new-handler.
    void* reserve = std::malloc(kReserveBytes);
    if (reserve == nullptr) return;
    void* expected = nullptr;
    if (!g_reserve.compare_exchange_strong(expected, reserve)) std::free(reserve);
}

}  // namespace simps
