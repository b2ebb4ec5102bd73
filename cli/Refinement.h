#pragma once
// What --table and --plot add to one calculation: the table of refinements,
// written to standard output row by row as the calculation computes them, and
// the picture, written to a file once it has ended.

#include <optional>
#include <string>

#include "cli/Answer.h"
#include "cli/Io.h"
#include "engine/Simpson.h"
#include "exact/Exact.h"
#include "plot/Refinement.h"

namespace simps::cli {

class RefinementShown final : public RefinementObserver {
public:
    // With `table`, the table goes to `out` (flushed after each row).
    RefinementShown(Output& out, bool table) : out_(out), table_(table) {}

    // The integral known exactly (with --exact): where it has a value the
    // table has a column of true errors, and the picture takes its poles.
    void KnowExactly(const CalculationInputs& inputs, const exact::Integral& integral);

    void Started(const CalculationState& state, Extended eps) override;
    void Computed(std::int32_t n, Extended value) override;

    // Writes the picture of the calculation that has ended, with its result
    // line (`result`) or its `failure`, to the file `path`; `parabolas` as
    // plot::PictureRequest takes it. Nothing is written when the calculation
    // ended before it had read its fields. Returns the message of a failure
    // to write, or nothing.
    std::optional<std::string> WritePicture(const std::string& path, const std::optional<std::string>& result,
                                            const Failure& failure, int parabolas) const;

private:
    Output& out_;
    bool table_;
    plot::RefinementRecord record_;
    plot::TrueErrorColumn trueError_;
    std::optional<exact::Integral> integral_;
};

}  // namespace simps::cli
