#pragma once
// What simps-cli writes while one calculation runs: with --exact the line
// "exact" as soon as the inputs are read, before a long calculation starts;
// with --table the table of refinements, row by row as the calculation
// computes them; and with --plot the picture, to a file once it has ended.

#include <cstddef>
#include <optional>
#include <string>

#include "cli/Io.h"
#include "command/CalculationSession.h"

namespace simps::cli {

// Standard output could not take the line "exact": `error` is the errno.
struct OutputFailed {
    int error;
};

class CalculationLines final : public CalculationView {
public:
    // With `exact` the line "exact" goes to `out` (flushed at once; a failure
    // throws OutputFailed), with `table` the table (flushed after each row).
    CalculationLines(Output& out, bool exact, bool table) : out_(out), exact_(exact), table_(table) {}

    void InputsRead(const CalculationSession& session) override;
    void RowAdded(const CalculationSession& session, std::size_t row) override;

private:
    Output& out_;
    bool exact_;
    bool table_;
};

// Writes the picture of the calculation that `session` has ended, with its
// result or its error, to the file `path`; `parabolas` as
// plot::PictureRequest takes it. Nothing is written when the calculation
// ended before it had read its fields. Returns the message of a failure to
// write, or nothing.
std::optional<std::string> WritePicture(const CalculationSession& session, const std::string& path, int parabolas);

}  // namespace simps::cli
