#pragma once
// Confines the calling thread to one CPU, the first of those it may use, for
// the scope's life; a child process started meanwhile inherits the mask. On
// Windows the mask is the process's (the one a child inherits there).

#if defined(_WIN32)
#include <windows.h>

#include <bit>
#include <cstdint>
#else
#include <sched.h>
#endif

namespace simps::test {

class OneCpu {
public:
#if defined(_WIN32)
    OneCpu() {
        DWORD_PTR system = 0;
        if (!::GetProcessAffinityMask(::GetCurrentProcess(), &saved_, &system) || saved_ == 0) return;
        confined_ = ::SetProcessAffinityMask(::GetCurrentProcess(), saved_ & (~saved_ + 1)) != 0;
    }
    ~OneCpu() {
        if (confined_) ::SetProcessAffinityMask(::GetCurrentProcess(), saved_);
    }
    int before() const { return std::popcount(static_cast<std::uint64_t>(saved_)); }
#else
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
    // How many CPUs the thread had before.
    int before() const { return CPU_COUNT(&saved_); }
#endif
    OneCpu(const OneCpu&) = delete;
    OneCpu& operator=(const OneCpu&) = delete;

    // False when the mask could not be set.
    bool confined() const { return confined_; }

private:
#if defined(_WIN32)
    DWORD_PTR saved_ = 0;
#else
    cpu_set_t saved_{};
#endif
    bool confined_ = false;
};

}  // namespace simps::test
