// simps-cli: runs the calculate command on field texts given as options, or on
// tab-separated lines read from standard input (--batch).

#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "Simps/CalculateCommand.h"
#include "cli/BatchLine.h"
#include "numeric/DecimalSeparator.h"
#include "numeric/Errors.h"
#include "numeric/Fpu.h"

namespace {

using simps::Field;
using simps::cli::FieldTexts;

constexpr const char* kUsage =
    "usage: simps-cli [--c C] [--d D] [--e E] [--f F] [--p P] [--q Q] [--r R] [--t T]\n"
    "                 [--a A] [--b B] [--eps EPS] [--separator CHAR] [--verbose]\n"
    "       simps-cli --batch [--separator CHAR] [--verbose]\n"
    "       simps-cli --help | --version\n"
    "\n"
    "Integrates F(x)/G(x), F(x) = c x^3 + d x^2 + e x + f and G(x) = p x^3 + q x^2 + r x + t,\n"
    "over [a, b] with the composite Simpson rule, exactly as the Simps window does.\n"
    "Each option takes a field's text as typed in the window; a field left out is empty\n"
    "and gets the window's default (eps 1e-2, a 1, b 2, coefficients 0).\n"
    "\n"
    "  --batch          read lines of eleven tab-separated texts (c d e f p q r t a b eps)\n"
    "                   from standard input; write one line per input line: the result,\n"
    "                   or \"error: \" and the message\n"
    "  --verbose        add a tab, the last subinterval count and the last difference\n"
    "  --separator CHAR use CHAR as the decimal separator instead of the locale's\n"
    "\n"
    "Exit codes: 0 result printed (--batch: input read to its end), 1 calculation error,\n"
    "2 usage error.\n";

struct Options {
    FieldTexts fields;
    bool batch = false;
    bool verbose = false;
    bool anyField = false;
    std::optional<char> separator;
};

int UsageError(const std::string& what) {
    std::cerr << "simps-cli: " << what << "\n" << kUsage;
    return 2;
}

constexpr std::pair<std::string_view, Field> kFieldOptions[] = {
    {"a", Field::A}, {"b", Field::B}, {"c", Field::C}, {"d", Field::D}, {"e", Field::E}, {"f", Field::F},
    {"p", Field::P}, {"q", Field::Q}, {"r", Field::R}, {"t", Field::T}, {"eps", Field::Eps}};

std::optional<Field> FieldOption(std::string_view name) {
    for (const auto& [option, field] : kFieldOptions)
        if (name == option) return field;
    return std::nullopt;
}

std::string_view FieldName(Field field) {
    for (const auto& [option, f] : kFieldOptions)
        if (f == field) return option;
    return "?";
}

// One calculation; returns the output line without its line feed, or the error
// message with its full stop in `error`.
std::optional<std::string> Calculate(FieldTexts& fields, bool verbose, std::string& error) {
    for (Field f : simps::cli::kBatchOrder) {
        if (!simps::cli::IsValidUtf8(fields.Text(f))) {
            error.assign("the text of ").append(FieldName(f)).append(" is not valid UTF-8.");
            return std::nullopt;
        }
    }
    try {
        simps::CalculationOutcome outcome = simps::RunCalculateCommand(fields);
        std::string line = outcome.text;
        if (verbose) line.append(1, '\t').append(simps::DescribeOutcome(outcome));
        return line;
    } catch (const simps::Exception& e) {
        error = e.Message() + ".";
    } catch (const std::bad_alloc&) {
        error = simps::OutOfMemoryError().Message() + ".";
    }
    return std::nullopt;
}

int RunBatch(bool verbose) {
    std::string line, error, out;
    while (std::getline(std::cin, line)) {
        auto fields = simps::cli::ParseBatchLine(line, error);
        std::optional<std::string> result;
        if (fields) {
            result = Calculate(*fields, verbose, error);
        } else {
            error += ".";
        }
        out = result ? *result : "error: " + error;
        out += '\n';
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    simps::ResetFpu();
    simps::InstallFaultMapping();
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "--version") {
            std::cout << "simps-cli " SIMPS_VERSION "\n";
            return 0;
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
        const auto field = FieldOption(name);
        if (!isSeparator && !field) return UsageError("unknown option '--" + std::string(name) + "'");
        if (!value) {
            if (i + 1 >= argc) return UsageError("option '--" + std::string(name) + "' needs a value");
            value = argv[++i];
        }
        if (isSeparator) {
            if (value->size() != 1 || !simps::IsSeparatorByte((*value)[0]))
                return UsageError("--separator takes one printable ASCII character that is not a digit, sign, 'e' or 'E'");
            options.separator = (*value)[0];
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
        return RunBatch(options.verbose);
    }

    std::string error;
    if (auto line = Calculate(options.fields, options.verbose, error)) {
        std::cout << *line << "\n";
        return 0;
    }
    std::cerr << error << "\n";
    return 1;
}
