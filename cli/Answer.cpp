#include "cli/Answer.h"

#include <new>

#include "Simps/CalculateCommand.h"
#include "cli/Io.h"
#include "numeric/Errors.h"

namespace simps::cli {

std::optional<std::string> Calculate(FieldTexts& fields, bool verbose, std::string& error, ProgressHook hook) {
    for (Field f : kBatchOrder) {
        if (!IsValidUtf8(fields.Text(f))) {
            error.assign("the text of ").append(FieldName(f)).append(" is not valid UTF-8.");
            return std::nullopt;
        }
    }
    try {
        CalculationOutcome outcome = RunCalculateCommand(fields, hook);
        std::string line = outcome.text;
        if (verbose) line.append(1, '\t').append(DescribeOutcome(outcome));
        return line;
    } catch (const Exception& e) {
        error = e.Message() + ".";
    } catch (const std::bad_alloc&) {
        error = OutOfMemoryError().Message() + ".";
    }
    return std::nullopt;
}

std::string BatchAnswer(std::string_view line, bool verbose, ProgressHook hook) {
    std::string error;
    std::optional<std::string> result;
    if (auto fields = ParseBatchLine(line, error)) {
        result = Calculate(*fields, verbose, error, hook);
    } else {
        error += ".";
    }
    std::string out = result ? std::move(*result) : "error: " + error;
    out += '\n';
    return out;
}

std::string TooLongAnswer() {
    return "error: the line is longer than " + std::to_string(LineReader::kMaxLine) + " bytes.\n";
}

}  // namespace simps::cli
