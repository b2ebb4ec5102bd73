#include "cli/Refinement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "command/ExactReport.h"
#include "plot/Picture.h"

namespace simps::cli {

void RefinementShown::KnowExactly(const CalculationInputs& inputs, const exact::Integral& integral) {
    integral_ = integral;
    trueError_ = TrueErrorColumnFor(inputs, integral);
}

void RefinementShown::Started(const CalculationState& state, Extended eps) {
    record_.Started(state, eps);
    if (!table_) return;
    out_.Append(plot::TableLine(plot::TableHeader(trueError_)));
    out_.Flush();
}

void RefinementShown::Computed(std::int32_t n, Extended value) {
    record_.Computed(n, value);
    if (!table_) return;
    out_.Append(plot::TableLine(plot::TableCells(record_.rows().back(), trueError_)));
    out_.Flush();  // a long calculation shows each row as it comes
}

std::optional<std::string> RefinementShown::WritePicture(const std::string& path,
                                                         const std::optional<std::string>& result,
                                                         const Failure& failure, int parabolas) const {
    if (!record_.inputs()) return std::nullopt;
    plot::PictureRequest request;
    request.problem = *record_.inputs();
    request.poles = plot::PolesOf(integral_ ? *integral_ : SolveExactly(*record_.inputs()));
    request.lastCount = record_.LastCount();
    request.parabolas = parabolas;
    if (result) {
        request.result = result->substr(0, result->find('\t'));  // without --verbose's columns
    } else {
        request.error = failure.message;
        if (!request.error.empty() && request.error.back() == '.') request.error.pop_back();
    }
    const std::string svg = plot::PictureSvg(request);

    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        Output file(fd);
        file.Append(svg);
        if (!file.Close()) error = file.error();
    }
    if (error == 0) return std::nullopt;
    return "cannot write " + path + ": " + std::strerror(error);
}

}  // namespace simps::cli
