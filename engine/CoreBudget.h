#pragma once
// The process's cores, shared by everything that calculates at once.
//
// A thread that runs a calculation of its own (a batch job, say) holds a lease
// of one core while it runs; a calculation that wants helper threads borrows
// only cores that nobody holds. So N jobs on N cores run one thread each, and
// the last job of a batch gets the cores the others have given back.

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

private:
    int count_;
};

// Cores that nobody holds now.
int FreeCores();

}  // namespace simps
