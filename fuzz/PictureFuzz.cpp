// The pictures and the table on any inputs: each picture (the integrand's,
// and the convergence picture of the table's rows) is well-formed SVG
// (read by the tests' own strict reader), an <svg> root, no coordinate NaN,
// infinite or beyond 1e9, at most kMaxBytes of text, within its time budget
// (thread processor time); the table's header and rows are plain ASCII
// cells without tabs or line feeds, four or five of them.
//
// Input: whitespace-separated fields (FuzzFields.h): c d e f p q r t a b eps,
// then the result (its general-format text; none when absent or not
// finite), the last subinterval count, the count of parabolas (used when
// even and allowed, else the default), the separator (',' when odd). Missing
// fields are 0. The poles come from the exact module, as every face gets
// them. The table's rows are the Simpson values of the fields after eps;
// the convergence picture draws those rows, with stand-in true errors when
// the count of fields is even.

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzBudget.h"
#include "FuzzFields.h"
#include "command/CalculateCommand.h"
#include "command/ExactReport.h"
#include "numeric/DecimalSeparator.h"
#include "numeric/Errors.h"
#include "numeric/FormatGeneral.h"
#include "numeric/Fpu.h"
#include "plot/Convergence.h"
#include "plot/Picture.h"
#include "plot/Refinement.h"
#include "plot/SvgReader.h"

namespace {

using fuzz_fields::Binary80;
using fuzz_fields::Canonical;
using fuzz_fields::ToDouble;
using fuzz_fields::ToExtended;

constexpr std::size_t kMaxBytes = std::size_t{4} << 20;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "PictureFuzz: %s\n", what.c_str());
    std::abort();
}

// 50 ms times what the sanitizers cost (about 10); SIMPS_FUZZ_BUDGET_MS overrides it.
double Budget() { return fuzz_budget::Budget(500.0); }

bool IsCoordinate(const std::string& name) {
    static const char* const kNames[] = {"x", "y", "x1", "y1", "x2", "y2", "cx", "cy", "r", "rx", "ry", "width",
                                         "height", "d", "points", "transform", "viewBox", "font-size", "stroke-width"};
    for (const char* n : kNames)
        if (name == n) return true;
    return false;
}

void CheckCoordinates(const simps::test::XmlElement& element) {
    for (const auto& [name, value] : element.attributes) {
        if (!IsCoordinate(name)) continue;
        std::string lower;
        for (char c : value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos)
            Fail("<" + element.name + " " + name + "=\"" + value.substr(0, 200) + "\">");
        for (const char* p = value.c_str(); *p;) {
            if (std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+' || *p == '.') {
                char* end;
                const double v = std::strtod(p, &end);
                if (end == p) {
                    ++p;
                    continue;
                }
                if (!std::isfinite(v) || std::fabs(v) > 1e9)
                    Fail("<" + element.name + " " + name + "> holds " + std::string(p, static_cast<const char*>(end)));
                p = end;
            } else {
                ++p;
            }
        }
    }
    for (const auto& child : element.children) CheckCoordinates(*child);
}

// A picture's SVG text, made in `spent` ms: in time, bounded, well-formed,
// with finite coordinates.
void CheckSvg(const std::string& svg, const std::string& what, double spent) {
    if (spent > Budget()) Fail(what + " took " + std::to_string(spent) + " ms");
    if (svg.size() > kMaxBytes) Fail(what + " of " + std::to_string(svg.size()) + " bytes");
    std::string error;
    const auto root = simps::test::XmlReader::Parse(svg, error);
    if (!root) Fail(what + ": not well-formed: " + error);
    if (root->name != "svg") Fail(what + ": the root is <" + root->name + ">");
    CheckCoordinates(*root);
}

// A row's own columns, and with the true errors every column.
void CheckCells(const std::vector<std::string>& cells, bool withTrueErrors) {
    const std::size_t columns = withTrueErrors ? std::size(simps::plot::kTableColumns) : simps::plot::kRowColumns;
    if (cells.size() != columns) Fail("a table line of " + std::to_string(cells.size()) + " cells");
    for (const std::string& cell : cells)
        for (char c : cell)
            if (static_cast<unsigned char>(c) >= 0x80 || c == '\t' || c == '\n' || c == '\0')
                Fail("a table cell '" + cell + "'");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    simps::ResetFpu();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<fuzz_fields::PaddedFields> read = fuzz_fields::Padded(text, 40);
    if (!read) return 0;
    const std::vector<Binary80>& f = read->values;
    const std::size_t count = read->given;
    const auto number = [&](std::size_t i) {
        return i < count && Canonical(f[i]) ? ToDouble(f[i]) : 0.0;
    };
    simps::SetDecimalSeparator(std::fmod(std::fabs(number(14)), 2.0) >= 1 ? ',' : '.');

    simps::plot::PictureRequest request;
    request.problem = {ToExtended(f[10]), ToExtended(f[8]), ToExtended(f[9]), ToExtended(f[0]), ToExtended(f[1]),
                       ToExtended(f[2]),  ToExtended(f[3]), ToExtended(f[4]), ToExtended(f[5]), ToExtended(f[6]),
                       ToExtended(f[7])};
    if (count > 11 && Canonical(f[11])) request.result = simps::FormatGeneral(ToExtended(f[11]));
    const double last = number(12), parabolas = number(13);
    request.lastCount = last >= 0 && last <= simps::kMaxSubintervals ? static_cast<std::int32_t>(last) : 0;
    if (parabolas >= simps::plot::kMinParabolas && parabolas <= simps::plot::kMaxParabolas &&
        static_cast<int>(parabolas) % 2 == 0)
        request.parabolas = static_cast<int>(parabolas);
    request.poles = simps::plot::PolesOf(simps::SolveExactly(request.problem));

    const double start = fuzz_budget::ThreadMilliseconds();
    const std::string svg = simps::plot::PictureSvg(request);
    CheckSvg(svg, "the picture", fuzz_budget::ThreadMilliseconds() - start);

    CheckCells(simps::plot::TableHeader(), false);
    const simps::plot::TrueErrorColumn trueError = [](simps::Extended) { return std::string("0"); };
    CheckCells(simps::plot::TableHeader(trueError), true);
    simps::plot::RefinementRecord record;
    std::int32_t n = 2;
    try {
        for (std::size_t i = 15; i < count && n <= simps::kMaxSubintervals; ++i, n *= 2) {
            if (!Canonical(f[i])) continue;
            record.Computed(n, ToExtended(f[i]));  // the difference may fault, as in the engine
            CheckCells(simps::plot::TableCells(record.rows().back()), false);
            CheckCells(simps::plot::TableCells(record.rows().back(), trueError), true);
        }
    } catch (const simps::Exception&) {
        simps::ResetFpu();
    }

    // The convergence picture of those rows: with a true error for each
    // (here a row's own value stands in for it: any size may come) when the
    // count of fields is even, else with the sentence that says why there is none.
    simps::plot::ConvergenceRequest convergence;
    convergence.problem = request.problem;
    convergence.rows = record.rows();
    if (count % 2 == 0) {
        for (const simps::plot::RefinementRow& row : convergence.rows)
            convergence.trueErrors.push_back({simps::plot::MagnitudeOf(row.value), "0"});
    } else {
        convergence.noTrueError = "The integral diverges.";
    }
    convergence.stopped = count % 4 < 2;
    const double convergenceStart = fuzz_budget::ThreadMilliseconds();
    CheckSvg(simps::plot::ConvergenceSvg(convergence), "the convergence picture",
             fuzz_budget::ThreadMilliseconds() - convergenceStart);
    simps::SetDecimalSeparator('.');
    return 0;
}
