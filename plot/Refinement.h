#pragma once
// What one calculation did: the inputs as the engine read them and every
// Simpson value of its refinement, recorded as they come through the
// engine's observer; and the table of refinements made from them, the same
// text on every arithmetic backend.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "command/CalculateCommand.h"
#include "engine/Simpson.h"
#include "numeric/Extended.h"

namespace simps::plot {

// The inputs of one calculation, as the command read them: F(x) = c x^3 +
// d x^2 + e x + f and G(x) = p x^3 + q x^2 + r x + t over [a, b], and eps.
using Problem = CalculationInputs;

// One Simpson value of the refinement and how it compares with the ones before.
struct RefinementRow {
    std::int32_t n = 0;                   // subintervals
    Extended value;                       // S_n
    std::optional<Extended> difference;   // S_n - S_(n/2); none in the first row
    // The previous row's difference over this one's (tends to 16 for a smooth
    // integrand); none in the first two rows, nor where this difference is 0.
    std::optional<Extended> ratio;
};

class RefinementRecord final : public RefinementObserver {
public:
    void Started(const CalculationState& state, Extended eps) override;
    // Appends the row for n; its difference and ratio are computed here, in
    // the engine's own arithmetic (S_n - S_(n/2) is the engine's difference).
    void Computed(std::int32_t n, Extended value) override;

    // Forgets the last calculation.
    void Clear();

    // The inputs, once the engine has started (a conversion error before it
    // leaves none).
    const std::optional<Problem>& problem() const { return problem_; }
    // Every Simpson value computed, in order: up to the last one of a
    // calculation that ended in an error or was cancelled.
    const std::vector<RefinementRow>& rows() const { return rows_; }
    // The largest subinterval count computed; 0 when there is none.
    std::int32_t LastCount() const { return rows_.empty() ? 0 : rows_.back().n; }

private:
    std::optional<Problem> problem_;
    std::vector<RefinementRow> rows_;
};

// Significant digits of the table's values and differences, and of its ratios.
constexpr int kTableDigits = 18;
constexpr int kRatioDigits = 6;

// Where the integral I itself is known: the true error S_n - I of a value, as
// the table writes it. Given, it adds the column "S_n - I".
using TrueError = std::function<std::string(Extended value)>;

// The header and one row's cells in the general format with the decimal
// separator in force: n, S_n, S_n - S_(n/2), ratio (empty where the row has
// none), and the true error with `trueError`. Plain ASCII.
std::vector<std::string> TableHeader(const TrueError& trueError = {});
std::vector<std::string> TableCells(const RefinementRow& row, const TrueError& trueError = {});

// One line of the text: the cells separated by tabs, ended by "\n".
std::string TableLine(const std::vector<std::string>& cells);

// The header line and one line per row.
std::string TableText(const std::vector<RefinementRow>& rows, const TrueError& trueError = {});

}  // namespace simps::plot
