#include "plot/Refinement.h"

#include "numeric/FormatGeneral.h"
#include "plot/Values.h"

namespace simps::plot {

void RefinementRecord::Started(const CalculationState& state, Extended eps) {
    rows_.clear();
    problem_ = Problem{eps, state.a, state.b, state.c, state.d, state.e, state.f, state.p, state.q, state.r, state.t};
}

void RefinementRecord::Computed(std::int32_t n, Extended value) {
    RefinementRow row{n, value, std::nullopt, std::nullopt};
    if (!rows_.empty()) {
        const RefinementRow& previous = rows_.back();
        row.difference = value - previous.value;
        if (previous.difference && !IsZero(*row.difference)) row.ratio = *previous.difference / *row.difference;
    }
    rows_.push_back(row);
}

void RefinementRecord::Clear() {
    problem_.reset();
    rows_.clear();
}

std::vector<std::string> TableHeader(const TrueError& trueError) {
    std::vector<std::string> header{"n", "S_n", "S_n - S_(n/2)", "ratio"};
    if (trueError) header.emplace_back("S_n - I");
    return header;
}

std::vector<std::string> TableCells(const RefinementRow& row, const TrueError& trueError) {
    std::vector<std::string> cells{std::to_string(row.n), FormatGeneral(row.value, kTableDigits),
                                   row.difference ? FormatGeneral(*row.difference, kTableDigits) : std::string(),
                                   row.ratio ? FormatGeneral(*row.ratio, kRatioDigits) : std::string()};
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

std::string TableText(const std::vector<RefinementRow>& rows, const TrueError& trueError) {
    std::string text = TableLine(TableHeader(trueError));
    for (const RefinementRow& row : rows) text += TableLine(TableCells(row, trueError));
    return text;
}

}  // namespace simps::plot
