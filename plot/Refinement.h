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
    {"S_n - I", "S(n) \u2212 I"},  // only where the integral is known
};
// The columns of every row; the true error's comes after them.
constexpr std::size_t kRowColumns = 4;
static_assert(std::size(kTableColumns) == kRowColumns + 1, "the true error is the one column after a row's own");

// Where the integral I itself is known: the true error S_n - I of a value, as
// the table writes it. Given, it adds the column "S_n - I".
using TrueErrorColumn = std::function<std::string(Extended value)>;

// The header and one row's cells in the general format with the decimal
// separator in force: n, S_n, S_n - S_(n/2), ratio (empty where the row has
// none), and the true error with `trueError`. Plain ASCII.
std::vector<std::string> TableHeader(const TrueErrorColumn& trueError = {});
std::vector<std::string> TableCells(const RefinementRow& row, const TrueErrorColumn& trueError = {});

// One line of the text: the cells separated by tabs, ended by "\n".
std::string TableLine(const std::vector<std::string>& cells);

// The header line and one line per row.
std::string TableText(const std::vector<RefinementRow>& rows, const TrueErrorColumn& trueError = {});

}  // namespace simps::plot
