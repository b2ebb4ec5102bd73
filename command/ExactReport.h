#pragma once
// What the program knows exactly beside the calculation, as text for every
// face (window tooltip, simps-cli, web page): the integral from its closed
// form or the reason it has none, and the true error of the result with the
// reason it exceeds eps. Numbers are laid out like the result (general
// format, the decimal separator in force).

#include <string>
#include <vector>

#include "command/CalculateCommand.h"
#include "exact/Solve.h"
#include "plot/Refinement.h"

namespace simps {

// The significant digits of the exact value's text.
constexpr int kExactDigits = 30;

// The exact module's problem for the inputs as read.
exact::Problem ExactProblem(const CalculationInputs& inputs);

// Solves the integral of the inputs as read.
exact::Integral SolveExactly(const CalculationInputs& inputs);

// The value to kExactDigits significant digits ("3.14159265358979323846264338328"),
// fewer when fewer are known, "unknown" when none; only for Verdict::Value.
std::string ExactValueText(const exact::Integral& integral);

// The poles in [a, b] of a divergent integral: "x = 0 (multiplicity 1)",
// several joined by "; ", each root to 15 significant digits.
std::string PolesText(const exact::Integral& integral);

// One sentence for a person: "Exact value: 3.14...", "The integral diverges:
// G has a root at x = 0 (multiplicity 1) in [a, b].", "The integrand is
// undefined: G is identically 0."
std::string ExactSummary(const exact::Integral& integral);

// The true error of a result, in words.
struct ResultTrueError {
    std::string error;      // shown value - exact value, general format ("0" when too small to tell)
    bool exceedsEps = false;
    // Plain words, when exceedsEps (or the integral diverges), one clause each.
    std::vector<std::string> reasons;

    // The reasons joined by "; ".
    std::string Reason() const;
};

// The true error of a successful calculation and, where it exceeds eps, why.
// For a divergent integral `error` is empty and the reason says the result means nothing.
ResultTrueError DescribeTrueError(const CalculationInputs& inputs, const exact::Integral& integral,
                                  const CalculationOutcome& outcome);

// S - I for each Simpson value S of the inputs, in the general format with
// the digits that the integral's own leave right ("0" when too small to
// tell): the table of refinements' column of true errors. Empty (no column)
// unless the integral has a value.
plot::TrueErrorColumn TrueErrorColumnFor(const CalculationInputs& inputs, const exact::Integral& integral);

// The lines to show beside a result: the exact summary, "True error: ..."
// (with "(more than eps)"), and "Why: " and the reason.
std::vector<std::string> ResultNotes(const exact::Integral& integral, const ResultTrueError& error);

// The result field's tooltip after a calculation, line by line: how the
// result was obtained (DescribeOutcome), then `notes`.
std::vector<std::string> ResultTooltip(const CalculationOutcome& outcome, std::vector<std::string> notes);

}  // namespace simps
