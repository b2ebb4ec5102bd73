#pragma once
// The process's cores (the CPUs it may use, UsableCpus), shared by everything
// that calculates at once.
//
// A thread that runs a calculation of its own (a batch job, say) holds a lease
// of one core while it runs; a calculation that wants helper threads borrows
// only cores that nobody holds. So N jobs on N cores run one thread each, and
// the last job of a batch gets the cores the others have given back.
//
// How a long Simpson value counts (CalculationState::SimpsonSum): its calling
// thread is one core. If that thread holds no lease (the window's calculation,
// simps-cli without --batch) the engine takes CoreLease(1) for it for the
// length of the value; then it asks CoreLease(min(cores - 1, 3)) for helper threads
// and runs one helper per core granted, none when nothing is free. Leases are
// taken per Simpson value, so a calculation picks up cores that other jobs
// give back at its next doubling.

namespace simps {

class CoreLease {
public:
    // Takes up to `wanted` cores that nobody holds (possibly none).
    explicit CoreLease(int wanted);
    ~CoreLease();
    CoreLease(const CoreLease&) = delete;
    CoreLease& operator=(const CoreLease&) = delete;

    // How many cores this lease holds.
    int count() const { return count_; }

    // Cores held by the leases of the calling thread now.
    static int HeldByThisThread();

private:
    int count_;
};

// Cores that nobody holds now.
int FreeCores();

}  // namespace simps
