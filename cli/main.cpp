// simps-cli: runs the calculate command on field texts given as options, or on
// tab-separated lines read from standard input (--batch).

#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "Simps/CalculateCommand.h"
#include "cli/Answer.h"
#include "cli/Batch.h"
#include "cli/BatchLine.h"
#include "cli/Io.h"
#include "numeric/DecimalSeparator.h"
#include "numeric/Errors.h"
#include "numeric/Fpu.h"

namespace {

using simps::cli::FieldTexts;

constexpr const char* kUsage =
    "usage: simps-cli [--c C] [--d D] [--e E] [--f F] [--p P] [--q Q] [--r R] [--t T]\n"
    "                 [--a A] [--b B] [--eps EPS] [--separator CHAR] [--verbose]\n"
    "       simps-cli --batch [--jobs N] [--separator CHAR] [--verbose]\n"
    "       simps-cli --help | --version\n"
    "\n"
    "Integrates F(x)/G(x), F(x) = c x^3 + d x^2 + e x + f and G(x) = p x^3 + q x^2 + r x + t,\n"
    "over [a, b] with the composite Simpson rule, exactly as the Simps window does.\n"
    "Each option takes a field's text as typed in the window; a field left out is empty\n"
    "and gets the window's default (eps 1e-2, a 1, b 2, coefficients 0).\n"
    "\n"
    "  --batch          read lines of eleven tab-separated texts (c d e f p q r t a b eps)\n"
    "                   from standard input; write one line per input line, in input\n"
    "                   order: the result, or \"error: \" and the message; a line longer\n"
    "                   than 4194304 bytes is answered with an error and skipped\n"
    "  --jobs N         with --batch: calculate N lines at once, 1 to 256 (default: the\n"
    "                   number of cores)\n"
    "  --verbose        add a tab, the last subinterval count and the last difference\n"
    "  --separator CHAR use CHAR as the decimal separator instead of the locale's\n"
    "\n"
    "Exit codes: 0 result printed (--batch: input read to its end and every answer\n"
    "written), 1 calculation error or failure to read the input or write the output\n"
    "(with a message on standard error), 2 usage error.\n";

static_assert(simps::cli::LineReader::kMaxLine == 4194304 && simps::cli::kMaxJobs == 256,
              "the usage text quotes both limits");

struct Options {
    FieldTexts fields;
    bool batch = false;
    bool verbose = false;
    bool anyField = false;
    std::optional<int> jobs;
    std::optional<char> separator;
};

int UsageError(const std::string& what) {
    std::cerr << "simps-cli: " << what << "\n" << kUsage;
    return 2;
}

// A whole number from 1 to kMaxJobs, in decimal digits only.
std::optional<int> ParseJobs(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int jobs = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        jobs = jobs * 10 + (ch - '0');
        if (jobs > simps::cli::kMaxJobs) return std::nullopt;
    }
    if (jobs < 1) return std::nullopt;
    return jobs;
}

// Writes `text` to standard output and closes it; 0, or 1 after a failure.
int Print(std::string_view text) {
    simps::cli::Output out(STDOUT_FILENO);
    out.Append(text);
    if (out.Close()) return 0;
    simps::cli::ReportSystemError("cannot write standard output", out.error());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    simps::ResetFpu();
    simps::InstallFaultMapping();
    simps::cli::GuardStandardDescriptors();
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            return Print(kUsage);
        }
        if (arg == "--version") {
            return Print("simps-cli " SIMPS_VERSION "\n");
        }
        if (arg == "--batch") {
            options.batch = true;
            continue;
        }
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (arg.substr(0, 2) != "--") return UsageError("unexpected argument '" + std::string(arg) + "'");
        std::string_view name = arg.substr(2);
        std::optional<std::string_view> value;
        if (auto eq = name.find('='); eq != std::string_view::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const bool isSeparator = name == "separator";
        const bool isJobs = name == "jobs";
        const auto field = simps::cli::FieldNamed(name);
        if (!isSeparator && !isJobs && !field) return UsageError("unknown option '--" + std::string(name) + "'");
        if (!value) {
            if (i + 1 >= argc) return UsageError("option '--" + std::string(name) + "' needs a value");
            value = argv[++i];
        }
        if (isSeparator) {
            if (value->size() != 1 || !simps::IsSeparatorByte((*value)[0]))
                return UsageError("--separator takes one printable ASCII character that is not a digit, sign, 'e' or 'E'");
            options.separator = (*value)[0];
        } else if (isJobs) {
            options.jobs = ParseJobs(*value);
            if (!options.jobs)
                return UsageError("--jobs takes a whole number from 1 to " + std::to_string(simps::cli::kMaxJobs));
        } else {
            options.fields.SetText(*field, *value);
            options.anyField = true;
        }
    }

    if (options.separator) {
        simps::SetDecimalSeparator(*options.separator);
    } else {
        simps::ReadSeparatorSetting();
    }

    if (options.batch) {
        if (options.anyField) return UsageError("--batch reads the field texts from standard input only");
        return simps::cli::RunBatch({options.verbose, options.jobs.value_or(simps::cli::DefaultJobs())});
    }
    if (options.jobs) return UsageError("--jobs applies to --batch only");

    std::string error;
    if (auto line = simps::cli::Calculate(options.fields, options.verbose, error)) return Print(*line + "\n");
    std::cerr << error << "\n";
    return 1;
}
