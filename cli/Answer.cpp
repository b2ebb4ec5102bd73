#include "cli/Answer.h"

#include <cstdint>
#include <new>

#include "Simps/CalculateCommand.h"
#include "cli/Io.h"
#include "numeric/Errors.h"
#include "numeric/FormatGeneral.h"

namespace simps::cli {

std::optional<std::string> Calculate(FieldTexts& fields, bool verbose, Failure& failure, ProgressHook hook) {
    failure = {};
    for (Field f : kBatchOrder) {
        if (!IsValidUtf8(fields.Text(f))) {
            failure.message.assign("the text of ").append(FieldName(f)).append(" is not valid UTF-8.");
            return std::nullopt;
        }
    }
    try {
        CalculationOutcome outcome = RunCalculateCommand(fields, hook);
        std::string line = outcome.text;
        if (verbose) line += VerboseColumns(outcome);
        return line;
    } catch (const EConvertError& e) {
        failure.message = e.Message() + ".";
        failure.field = fields.LastConverted();
    } catch (const Exception& e) {
        failure.message = e.Message() + ".";
    } catch (const std::bad_alloc&) {
        failure.message = OutOfMemoryError().Message() + ".";
    }
    return std::nullopt;
}

std::string VerboseColumns(const CalculationOutcome& outcome) {
    std::string columns = "\t";
    columns.append(std::to_string(outcome.lastCount)).append("\t").append(FormatGeneral(outcome.lastDifference));
    const WorkCounts& w = outcome.work;
    for (const std::int64_t count : {w.fast, w.plain, w.checked, w.oneThread, w.caller})
        columns.append("\t").append(std::to_string(count));
    for (const std::int64_t count : w.helpers) columns.append("\t").append(std::to_string(count));
    return columns;
}

Reply BatchAnswer(std::string_view line, bool verbose, ProgressHook hook) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') return {std::string(line).append("\n"), false};
    Failure failure;
    std::optional<std::string> result;
    if (auto fields = ParseBatchLine(line, failure.message)) {
        result = Calculate(*fields, verbose, failure, hook);
    } else {
        failure.message += ".";
    }
    if (result) return {result->append("\n"), false};
    return {std::string("error: ").append(failure.message).append("\n"), true};
}

Reply TooLongAnswer() {
    return {"error: the line is longer than " + std::to_string(LineReader::kMaxLine) + " bytes.\n", true};
}

}  // namespace simps::cli
