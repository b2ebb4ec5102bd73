#pragma once
// What one calculation did: the inputs as the engine read them and every
// Simpson value of its refinement, recorded as they come through the
// engine's observer; and the table of refinements made from them, the same
// text on every arithmetic backend.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/CalculationInputs.h"
#include "engine/Simpson.h"
#include "numeric/Extended.h"

namespace simps::plot {

// One Simpson value of the refinement and how it compares with the ones before.
struct RefinementRow {
    std::int32_t n = 0;                   // subintervals
    Extended value;                       // S_n
    std::optional<Extended> difference;   // S_n - S_(n/2); none in the first row
    // The previous row's difference over this one's (tends to 16 for a smooth
    // integrand); none in the first two rows, nor where this difference is 0.
    std::optional<Extended> ratio;
    // Richardson's extrapolation of the last two values, the next column of
    // Romberg's scheme: R_n = S_n + (S_n - S_(n/2))/15, which cancels the h^4
    // term of the error; none in the first row.
    std::optional<Extended> extrapolated;
};

class RefinementRecord final : public RefinementObserver {
public:
    void Started(const CalculationState& state, Extended eps) override;
    // Appends the row for n; its difference, ratio and extrapolation are
    // computed here, in the engine's own arithmetic (S_n - S_(n/2) is the
    // engine's difference).
    void Computed(std::int32_t n, Extended value) override;

    // Forgets the last calculation.
    void Clear();

    // The inputs, once the engine has started (a conversion error before it
    // leaves none).
    const std::optional<CalculationInputs>& inputs() const { return inputs_; }
    // Every Simpson value computed, in order: up to the last one of a
    // calculation that ended in an error or was cancelled.
    const std::vector<RefinementRow>& rows() const { return rows_; }
    // The largest subinterval count computed; 0 when there is none.
    std::int32_t LastCount() const { return rows_.empty() ? 0 : rows_.back().n; }

private:
    std::optional<CalculationInputs> inputs_;
    std::vector<RefinementRow> rows_;
};

// Significant digits of the table's values and differences, and of its ratios.
constexpr int kTableDigits = 18;
constexpr int kRatioDigits = 6;

// The table's columns, in order, with their headings as simps-cli and the
// page write them (plain ASCII) and as the window shows them (UTF-8).
struct TableColumn {
    const char* plain;
    const char* window;
};
inline constexpr TableColumn kTableColumns[] = {
    {"n", "n"},
    {"S_n", "S(n)"},
    {"S_n - S_(n/2)", "S(n) \u2212 S(n/2)"},
    {"ratio", "rapporto"},
    {"R_n", "R(n)"},
    // Only where the integral is known:
    {"S_n - I", "S(n) \u2212 I"},
    {"R_n - I", "R(n) \u2212 I"},
};
// The columns of every row; the true errors' come after them.
constexpr std::size_t kRowColumns = 5;
static_assert(std::size(kTableColumns) == kRowColumns + 2, "the true errors of S_n and R_n follow a row's own");

// Where the integral I itself is known: the true error v - I of a value v, as
// the table writes it. Given, it adds the columns "S_n - I" and "R_n - I".
using TrueErrorColumn = std::function<std::string(Extended value)>;

// The header and one row's cells in the general format with the decimal
// separator in force: n, S_n, S_n - S_(n/2), ratio, R_n (each empty where
// the row has none), and with `trueError` the true errors of S_n and R_n.
// Plain ASCII.
std::vector<std::string> TableHeader(const TrueErrorColumn& trueError = {});
std::vector<std::string> TableCells(const RefinementRow& row, const TrueErrorColumn& trueError = {});

// One line of the text: the cells separated by tabs, ended by "\n".
std::string TableLine(const std::vector<std::string>& cells);

// The header line and one line per row.
std::string TableText(const std::vector<RefinementRow>& rows, const TrueErrorColumn& trueError = {});

}  // namespace simps::plot
