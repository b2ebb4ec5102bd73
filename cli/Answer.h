#pragma once
// What simps-cli prints for one calculation or one batch line.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "cli/BatchLine.h"
#include "command/CalculationSession.h"

namespace simps::cli {

// Why a calculation gave no result: the message (without the full stop that
// Sentence adds) and, for a conversion error, the field whose text was refused.
struct Failure {
    std::string message;
    std::optional<Field> field;
};

// Runs `session` on `fields`, telling `view`. Returns the output line without
// its line feed: the result, and with `verbose` the VerboseColumns. On an
// error returns nothing and fills `failure`; a field whose text is not valid
// UTF-8 is refused before the session runs.
std::optional<std::string> Calculate(CalculationSession& session, FieldTexts& fields, CalculationView& view,
                                     bool verbose, Failure& failure);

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
// warning. A stop requested through `stop` abandons the calculation, and so
// does reaching more than `cancelBeyond` subintervals.
Reply BatchAnswer(std::string_view line, bool verbose, bool withExact = false, std::stop_token stop = {},
                  std::int32_t cancelBeyond = kMaxSubintervals);

// The answer to an input line longer than LineReader::kMaxLine bytes.
Reply TooLongAnswer();

}  // namespace simps::cli
