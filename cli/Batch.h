#pragma once
// simps-cli --batch: one answer line per input line, in input order, with
// several calculations at once.

#include <cstdint>

#include "engine/Simpson.h"

namespace simps::cli {

constexpr int kMaxJobs = 256;

// The number of CPUs the process may use (UsableCpus), at most kMaxJobs.
int DefaultJobs();

struct BatchOptions {
    bool verbose = false;
    bool exact = false;  // the three columns of what is known exactly
    int jobs = 1;        // calculations at once, 1 to kMaxJobs
    // A line's calculation that reaches more subintervals is cancelled (its
    // answer is the cancel error): for bounding the work where the input is
    // any bytes. simps-cli never cancels.
    std::int32_t cancelBeyond = kMaxSubintervals;
};

// Reads batch lines from standard input and writes their answers to standard
// output. An answer is written as soon as it and every answer before it are
// done; the output is flushed whenever the reader waits for more input, and
// after every line on a terminal. Returns the exit code: 0 when the input was
// read to its end and every answer written, none of them an error; 1 when a
// line was answered with an error (once every answer is written), or after a
// read or write failure, which is reported on standard error.
int RunBatch(const BatchOptions& options);

}  // namespace simps::cli
