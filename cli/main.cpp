// simps-cli: runs the calculate command on field texts given as options, or on
// tab-separated lines read from standard input (--batch).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "cli/Answer.h"
#include "cli/Batch.h"
#include "cli/BatchLine.h"
#include "cli/Io.h"
#include "cli/Options.h"
#include "cli/Refinement.h"
#include "numeric/DecimalSeparator.h"
#include "numeric/Errors.h"
#include "numeric/Fpu.h"

namespace {

using simps::cli::CommandLine;

// Writes `text` to standard output and closes it; 0, or 1 after a failure.
int Print(std::string_view text) {
    simps::cli::Output out(STDOUT_FILENO);
    out.Append(text);
    if (out.Close()) return 0;
    simps::cli::ReportSystemError("cannot write standard output", out.error());
    return 1;
}

// "simps-cli: " and `message` on standard error; returns `status`.
int Complain(const std::string& message, int status) {
    simps::cli::ReportMessage(message);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    simps::ResetFpu();
    simps::InstallFaultMapping();
    simps::cli::GuardStandardDescriptors();
    if (argc <= 1) {
        simps::cli::WriteStandardError(simps::cli::UsageText(simps::cli::DefaultJobs()));
        return 2;
    }
    std::vector<std::string> arguments = simps::cli::system::Arguments(argc, argv);
    std::vector<char*> utf8;
    for (std::string& argument : arguments) utf8.push_back(argument.data());
    utf8.push_back(nullptr);
    CommandLine line;
    if (auto error = simps::cli::ParseCommandLine(static_cast<int>(arguments.size()), utf8.data(), line))
        return Complain(*error + "\n" + std::string(simps::cli::kTryHelp), 2);

    switch (line.action) {
        case CommandLine::Action::Help:
            return Print(simps::cli::UsageText(simps::cli::DefaultJobs()));
        case CommandLine::Action::Version:
            return Print("simps-cli " SIMPS_VERSION "\n");
        case CommandLine::Action::Batch:
        case CommandLine::Action::Calculate:
            break;
    }

    if (line.separator) {
        simps::SetDecimalSeparator(*line.separator);
    } else {
        simps::ReadSeparatorSetting();
    }

    if (line.action == CommandLine::Action::Batch)
        return simps::cli::RunBatch(
            {line.verbose, line.exact, line.jobs ? *line.jobs : simps::cli::DefaultJobs()});

    // With --exact, the line "exact" goes out as soon as the inputs are read,
    // before a long calculation starts; a failure to write it ends the run.
    // --table writes its rows after it, before the result; --plot its file
    // once the calculation has ended.
    simps::cli::Output out(STDOUT_FILENO);
    simps::cli::CalculationLines lines(out, line.exact, line.table);
    simps::CalculationSession session(line.exact);
    simps::cli::Failure failure;
    std::optional<std::string> result;
    try {
        result = simps::cli::Calculate(session, line.fields, lines, line.verbose, failure);
    } catch (const simps::cli::OutputFailed& failed) {
        simps::cli::ReportSystemError("cannot write standard output", failed.error);
        return 1;
    }
    int status = result ? 0 : 1;
    std::optional<std::string> pictureError;
    if (line.plot) pictureError = simps::cli::WritePicture(session, *line.plot, line.parabolas);
    const std::optional<simps::ResultTrueError>& trueError = session.resultError();
    if (result) {
        out.Append(*result + "\n");
        if (trueError && !trueError->error.empty()) out.Append("true error\t" + trueError->error + "\n");
    }
    if (!out.Close()) {
        simps::cli::ReportSystemError("cannot write standard output", out.error());
        status = 1;
    }
    if (result && trueError && trueError->exceedsEps)
        simps::cli::ReportMessage(simps::cli::TrueErrorWarning(*trueError));
    if (!result) {
        std::string message;
        if (failure.field) message.append(simps::cli::FieldName(*failure.field)).append(": ");
        Complain(message + simps::Sentence(failure.message), 1);
    }
    if (pictureError) status = Complain(*pictureError, 1);
    return status;
}
