/*
 * Keeps one process-wide atomic count of unheld cores; a lease takes its share at construction and
 * gives the same number back at destruction. The per-thread tally follows both steps, so a lease
 * must end on the thread that made it.
 */
#include "engine/CoreBudget.h"

#include <algorithm>
#include <atomic>

#include "engine/Cpus.h"

namespace simps {

namespace {

std::atomic<int>& Free() {
    static std::atomic<int> free{UsableCpus()};
    return free;
}

thread_local int t_held = 0;

}  // namespace

CoreLease::CoreLease(int wanted) : count_(0) {
    if (wanted <= 0) return;
    std::atomic<int>& free = Free();
    int available = free.load(std::memory_order_relaxed);
    int take = 0;
    do {
        // A failed exchange has reloaded `available`, so the share is worked out afresh.
        take = std::min(available, wanted);
        if (take <= 0) return;
    } while (!free.compare_exchange_weak(available, available - take, std::memory_order_acq_rel));
    count_ = take;
    t_held += take;
}

CoreLease::~CoreLease() {
    if (count_ > 0) {
        t_held -= count_;
        Free().fetch_add(count_, std::memory_order_acq_rel);
    }
}

int CoreLease::HeldByThisThread() { return t_held; }

int FreeCores() { return Free().load(std::memory_order_acquire); }

}  // namespace simps
