#include "cli/Answer.h"

#include <cstdint>
#include <new>

#include "cli/Io.h"
#include "command/CalculateCommand.h"
#include "numeric/Errors.h"
#include "numeric/FormatGeneral.h"

namespace simps::cli {

std::optional<std::string> Calculate(FieldTexts& fields, bool verbose, Failure& failure, ProgressHook hook,
                                     ExactAnswer* known) {
    failure = {};
    for (Field f : kBatchOrder) {
        if (!IsValidUtf8(fields.Text(f))) {
            failure.message.assign("the text of ").append(FieldName(f)).append(" is not valid UTF-8.");
            return std::nullopt;
        }
    }
    try {
        InputsRead read;
        if (known) {
            read = [known](const CalculationInputs& inputs) {
                known->inputs = inputs;
                known->integral = SolveExactly(inputs);
                known->read = true;
                if (known->solved) known->solved(known->integral);
            };
        }
        CalculationOutcome outcome = RunCalculateCommand(fields, hook, read);
        std::string line = outcome.text;
        if (verbose) line += VerboseColumns(outcome);
        if (known) known->error = DescribeTrueError(known->inputs, known->integral, outcome);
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

std::string ExactText(const exact::Integral& integral) {
    switch (integral.verdict) {
        case exact::Verdict::Value:
            return ExactValueText(integral);
        case exact::Verdict::Diverges:
            return "diverges\t" + PolesText(integral);
        case exact::Verdict::Undefined:
            break;
    }
    return "undefined";
}

std::string TrueErrorWarning(const ResultTrueError& error) {
    if (!error.exceedsEps) return {};
    if (error.error.empty()) return "warning: " + error.Reason() + ".";
    return "warning: the result is off by " + error.error + ", more than eps: " + error.Reason() + ".";
}

Reply BatchAnswer(std::string_view line, bool verbose, ProgressHook hook, bool withExact) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') return {std::string(line).append("\n"), false};
    Failure failure;
    std::optional<std::string> result;
    ExactAnswer known;
    if (auto fields = ParseBatchLine(line, failure.message)) {
        result = Calculate(*fields, verbose, failure, hook, withExact ? &known : nullptr);
    } else {
        failure.message += ".";
    }
    Reply reply = result ? Reply{std::move(*result), false} : Reply{"error: " + failure.message, true};
    if (withExact) {
        // integral, then true error or roots, then warning: always three columns.
        std::string integral, second, warning;
        if (known.read) {
            integral = ExactText(known.integral);
            if (known.integral.verdict != exact::Verdict::Diverges) integral += "\t";
        } else {
            integral = "\t";
        }
        if (known.error) {
            if (known.integral.verdict == exact::Verdict::Value) second = known.error->error;
            if (known.error->exceedsEps) warning = known.error->Reason();
        }
        reply.text.append("\t").append(integral).append(second).append("\t").append(warning);
    }
    reply.text += '\n';
    return reply;
}

Reply TooLongAnswer() {
    return {"error: the line is longer than " + std::to_string(LineReader::kMaxLine) + " bytes.\n", true};
}

}  // namespace simps::cli
