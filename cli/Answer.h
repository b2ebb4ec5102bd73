#pragma once
// What simps-cli prints for one calculation or one batch line.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/BatchLine.h"
#include "command/ExactReport.h"
#include "engine/Simpson.h"

namespace simps::cli {

// Why a calculation gave no result: the message with its full stop, and for a
// conversion error the field whose text was refused.
struct Failure {
    std::string message;
    std::optional<Field> field;
};

// What --exact knows about one calculation, filled while Calculate runs.
struct ExactAnswer {
    // Called once the inputs are read, before the engine starts.
    std::function<void(const exact::Integral&)> solved;
    bool read = false;  // the inputs were read and solved
    CalculationInputs inputs;
    exact::Integral integral;
    std::optional<ResultTrueError> error;  // after a result
};

// Runs the calculate command on `fields`. Returns the output line without its
// line feed: the result, and with `verbose` the VerboseColumns. On an error
// returns nothing and fills `failure`. With `known`, solves the integral of
// the inputs as read and, after a result, finds its true error.
std::optional<std::string> Calculate(FieldTexts& fields, bool verbose, Failure& failure, ProgressHook hook = {},
                                     ExactAnswer* known = nullptr);

// --exact's text of the integral: its value to 30 digits, "diverges" TAB the
// roots of G in [a, b], or "undefined".
std::string ExactText(const exact::Integral& integral);

// The warning for a true error beyond eps (or a divergent integral), without
// "simps-cli: "; empty when there is none.
std::string TrueErrorWarning(const ResultTrueError& error);

// What --verbose adds after the result, in plain ASCII: a tab and the
// subinterval count of the last Simpson value, a tab and the last difference
// of two values in the general format; then, each after a tab, the work
// counts of the whole calculation (WorkCounts): the evaluations fast, plain
// and checked, and the points of the pairs on one thread, by the calling
// thread and by each helper of the parallel sums (kMaxHelpers columns).
std::string VerboseColumns(const CalculationOutcome& outcome);

// The answer to one batch input line: its text with the line feed, and
// whether it reports an error.
struct Reply {
    std::string text;
    bool failed = false;
};

// The answer to a batch input line (without its line feed): the result, or
// "error: " and the message; an empty line, or one that begins with '#', is
// answered with itself (a trailing carriage return dropped in every case).
// With `withExact`, three more columns after the result or the error: the
// integral (ExactText's value, "diverges" or "undefined"; empty when the
// inputs could not be read), the true error or the roots in [a, b], and the
// warning.
Reply BatchAnswer(std::string_view line, bool verbose, ProgressHook hook = {}, bool withExact = false);

// The answer to an input line longer than LineReader::kMaxLine bytes.
Reply TooLongAnswer();

}  // namespace simps::cli
