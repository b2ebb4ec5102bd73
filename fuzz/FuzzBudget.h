#pragma once
// The time a target's input may take, in the calling thread's processor
// time (what other programs on the machine do not change).

#include <time.h>

#include <cstdlib>

namespace fuzz_budget {

inline double ThreadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// `standard` milliseconds, or SIMPS_FUZZ_BUDGET_MS where set.
inline double Budget(double standard) {
    const char* text = std::getenv("SIMPS_FUZZ_BUDGET_MS");
    return text ? std::atof(text) : standard;
}

}  // namespace fuzz_budget
