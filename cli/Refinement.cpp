/*
 * Puts the progress of one calculation on an Output as tab-separated and table lines, and its
 * ended state into an SVG file. Flushing as each event arrives lets a reader follow a long run.
 */
#include "cli/Refinement.h"

#include <cstring>

#include "cli/Answer.h"
#include "plot/Picture.h"
#include "plot/Refinement.h"

namespace simps::cli {

void CalculationLines::InputsRead(const CalculationSession& session) {
    if (exact_) {
        out_.Append("exact\t" + ExactText(*session.integral()) + "\n");
        // Throwing here leaves the calculation before its long part, since nobody would receive
        // the result.
        if (!out_.Flush()) throw OutputFailed{out_.error()};
    }
    if (!table_) return;
    out_.Append(plot::TableLine(session.TableHeader()));
    out_.Flush();
}

void CalculationLines::RowAdded(const CalculationSession& session, std::size_t row) {
    if (!table_) return;
    out_.Append(plot::TableLine(session.TableCells(row)));
    out_.Flush();  // a long calculation shows each row as it comes
}

std::optional<std::string> WritePicture(const CalculationSession& session, const std::string& path, int parabolas) {
    if (!session.InputsKnown()) return std::nullopt;
    const std::string svg = plot::PictureSvg(session.Picture(parabolas));

    int fd = -1;
    int error = system::OpenForWriting(path, fd);
    if (error == 0) {
        Output file(fd);
        file.Append(svg);
        // Append's outcome is not looked at, so Close decides whether the file counts as written.
        if (!file.Close()) error = file.error();
    }
    if (error == 0) return std::nullopt;
    return "cannot write " + path + ": " + std::strerror(error);
}

}  // namespace simps::cli
