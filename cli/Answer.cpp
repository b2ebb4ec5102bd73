/*
 * Turns one calculation into one line of text. BatchAnswer parses an input line into fields and
 * hands them to Calculate, which runs the session and builds the result with its verbose columns.
 * A parse error and a failed calculation both leave their message in the same Failure, which
 * becomes the "error: " answer. The exact columns are then read from the same session, after a
 * failure too, so the session has to outlive Calculate.
 */
#include "cli/Answer.h"

#include <cstdint>
#include <utility>

#include "cli/Io.h"
#include "numeric/Errors.h"
#include "numeric/FormatGeneral.h"

namespace simps::cli {

namespace {

// Abandons the calculation once a stop is requested or past `beyond` subintervals.
class StopWhenAsked final : public CalculationView {
public:
    StopWhenAsked(std::stop_token stop, std::int32_t beyond) : stop_(std::move(stop)), beyond_(beyond) {}
    // The limit itself still passes: with beyond_ at 1000 the calculation goes on at 1000 and ends
    // at the next larger count.
    bool Continue(std::int32_t n) override { return !stop_.stop_requested() && n <= beyond_; }

private:
    std::stop_token stop_;
    std::int32_t beyond_;
};

}  // namespace

std::optional<std::string> Calculate(CalculationSession& session, FieldTexts& fields, CalculationView& view,
                                     bool verbose, Failure& failure) {
    // Clears what an earlier call left, so a success returns with an empty failure.
    failure = {};
    for (Field f : kBatchOrder) {
        // The first bad field in batch order is the one reported. failure.field stays empty here;
        // the message names the field instead.
        if (!IsValidUtf8(fields.Text(f))) {
            failure.message.assign("the text of ").append(FieldName(f)).append(" is not valid UTF-8");
            return std::nullopt;
        }
    }
    if (!session.Run(fields, view)) {
        failure = {session.error().message, session.error().field};
        return std::nullopt;
    }
    std::string line = session.outcome().text;
    if (verbose) line += VerboseColumns(session.outcome());
    return line;
}

std::string VerboseColumns(const CalculationOutcome& outcome) {
    std::string columns = "\t";
    columns.append(std::to_string(outcome.lastCount)).append("\t").append(FormatGeneral(outcome.lastDifference));
    const WorkCounts& w = outcome.work;
    // The order of this list is the order of the output columns.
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
    // With no error text there is no amount to quote, so the reason stands alone.
    if (error.error.empty()) return "warning: " + error.Reason() + ".";
    return "warning: the result is off by " + error.error + ", more than eps: " + error.Reason() + ".";
}

Reply BatchAnswer(std::string_view line, bool verbose, bool withExact, std::stop_token stop,
                  std::int32_t cancelBeyond) {
    // Blank and '#' lines come back as they are, less a carriage return;
    // ParseBatchLine drops that carriage return itself, and no second one.
    std::string_view content = line;
    if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
    // Returns before the exact columns are added, so comments and blank lines get none even with
    // withExact.
    if (content.empty() || content.front() == '#') return {std::string(content).append("\n"), false};
    Failure failure;
    std::optional<std::string> result;
    CalculationSession session(withExact);
    StopWhenAsked view(std::move(stop), cancelBeyond);
    if (auto fields = ParseBatchLine(line, failure.message)) result = Calculate(session, *fields, view, verbose, failure);
    Reply reply = result ? Reply{std::move(*result), false} : Reply{"error: " + Sentence(failure.message), true};
    if (withExact) {
        // integral, then true error or roots, then warning: always three columns.
        std::string integral, second, warning;
        if (session.integral()) {
            integral = ExactText(*session.integral());
            // The text for a divergent integral already holds the tab before its roots, which fill
            // the second column. The other verdicts need that tab added, so that the warning lands
            // in the third column in either case.
            if (session.integral()->verdict != exact::Verdict::Diverges) integral += "\t";
        } else {
            integral = "\t";
        }
        if (const std::optional<ResultTrueError>& error = session.resultError()) {
            // Without a value the second column holds the roots or stays empty, so the error text
            // is left out.
            if (session.integral()->verdict == exact::Verdict::Value) second = error->error;
            if (error->exceedsEps) warning = error->Reason();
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
