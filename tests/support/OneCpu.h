#pragma once
// Confines the calling thread to one CPU, the first of those it may use, for
// the scope's life; a child process started meanwhile inherits the mask.

#include <sched.h>

namespace simps::test {

class OneCpu {
public:
    OneCpu() {
        if (::sched_getaffinity(0, sizeof saved_, &saved_) != 0) return;
        int first = 0;
        while (first < CPU_SETSIZE && !CPU_ISSET(first, &saved_)) ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        confined_ = ::sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCpu() {
        if (confined_) ::sched_setaffinity(0, sizeof saved_, &saved_);
    }
    OneCpu(const OneCpu&) = delete;
    OneCpu& operator=(const OneCpu&) = delete;

    // False when the mask could not be set.
    bool confined() const { return confined_; }
    // How many CPUs the thread had before.
    int before() const { return CPU_COUNT(&saved_); }

private:
    cpu_set_t saved_{};
    bool confined_ = false;
};

}  // namespace simps::test
