/*
 * Collects the Simpson values of one calculation as rows and lays them out as tab-separated text.
 * The calls have to follow the refinement: Started empties the record, then each Computed derives
 * its row from the one stored just before. The table functions keep no state. TableText builds the
 * header line and one line per row, handing the same trueError to both so that headings and cells
 * agree in number.
 */
#include "plot/Refinement.h"

#include <array>

#include "numeric/FormatGeneral.h"
#include "plot/Values.h"

namespace simps::plot {

void RefinementRecord::Started(const CalculationState& state, Extended eps) {
    // Without this, the first Computed of a new calculation would take its difference from the
    // last row of the old one.
    rows_.clear();
    inputs_ = CalculationInputs{eps, state.a, state.b, state.c, state.d, state.e,
                                state.f, state.p, state.q, state.r, state.t};
}

void RefinementRecord::Computed(std::int32_t n, Extended value) {
    RefinementRow row{n, value, std::nullopt, std::nullopt};
    if (!rows_.empty()) {
        const RefinementRow& previous = rows_.back();
        row.difference = value - previous.value;
        // Two differences are needed, so the third row is the first that can have a ratio: values
        // 1, 1.5, 1.625 give differences 0.5 and 0.125, and a ratio of 4. A zero difference leaves
        // the ratio empty instead of dividing by it.
        if (previous.difference && !IsZero(*row.difference)) row.ratio = *previous.difference / *row.difference;
    }
    rows_.push_back(row);
}

void RefinementRecord::Clear() {
    inputs_.reset();
    rows_.clear();
}

std::vector<std::string> TableHeader(const TrueErrorColumn& trueError) {
    // An empty std::function tests false, which drops the last heading just as TableCells drops
    // the last cell.
    const std::size_t columns = trueError ? std::size(kTableColumns) : kRowColumns;
    std::vector<std::string> header;
    for (std::size_t i = 0; i < columns; ++i) header.emplace_back(kTableColumns[i].plain);
    return header;
}

std::vector<std::string> TableCells(const RefinementRow& row, const TrueErrorColumn& trueError) {
    const std::array rowCells{std::to_string(row.n), FormatGeneral(row.value, kTableDigits),
                              row.difference ? FormatGeneral(*row.difference, kTableDigits) : std::string(),
                              row.ratio ? FormatGeneral(*row.ratio, kRatioDigits) : std::string()};
    static_assert(rowCells.size() == kRowColumns, "a cell for each of a row's own columns");
    std::vector<std::string> cells(rowCells.begin(), rowCells.end());
    if (trueError) cells.push_back(trueError(row.value));
    return cells;
}

std::string TableLine(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += '\t';
        line += cells[i];
    }
    return line + '\n';
}

std::string TableText(const std::vector<RefinementRow>& rows, const TrueErrorColumn& trueError) {
    std::string text = TableLine(TableHeader(trueError));
    for (const RefinementRow& row : rows) text += TableLine(TableCells(row, trueError));
    return text;
}

}  // namespace simps::plot
