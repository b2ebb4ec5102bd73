/*
 * Parses the command line and prints the help from one table, kOptions, so an option is added in
 * one place. ParseCommandLine builds getopt_long's tables from it, runs the matching entry's
 * function on the CommandLine for each option, and checks combinations after the last one.
 * Throughout, a returned string is a usage error and an empty Result means success. The scan goes
 * through getopt's global variables, so two threads must not parse at the same time.
 */
#include "cli/Options.h"

#include <getopt.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "cli/Batch.h"
#include "cli/Io.h"
#include "command/CalculateCommand.h"
#include "engine/Simpson.h"
#include "numeric/DecimalSeparator.h"
#include "plot/Picture.h"
#include "plot/Refinement.h"

namespace simps::cli {

namespace {

using Result = std::optional<std::string>;

// Each field gets its own instance, which lets the table hold a plain function pointer. Even an
// empty value sets anyField, so --a "" together with --batch is refused.
template <Field field>
Result SetField(CommandLine& line, std::string_view value) {
    line.fields.SetText(field, value);
    line.anyField = true;
    return std::nullopt;
}

// Only records the choice. Conflicts wait for CheckCombination, so --jobs may stand before or
// after --batch.
Result SetBatch(CommandLine& line, std::string_view) {
    line.action = CommandLine::Action::Batch;
    return std::nullopt;
}

// A whole number from 1 to kMaxJobs, in decimal digits only.
std::optional<int> ParseJobs(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int jobs = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        jobs = jobs * 10 + (ch - '0');
        // Leaving as soon as the limit is passed prevents overflow: jobs is at most 256 before a
        // step, hence at most 2569 after it. Leading zeros are accepted, so "007" gives 7.
        if (jobs > kMaxJobs) return std::nullopt;
    }
    if (jobs < 1) return std::nullopt;
    return jobs;
}

Result SetJobs(CommandLine& line, std::string_view value) {
    line.jobs = ParseJobs(value);
    if (line.jobs) return std::nullopt;
    return "option '--jobs' takes a whole number from 1 to " + std::to_string(kMaxJobs) + ", not '" +
           std::string(value) + "'";
}

Result SetVerbose(CommandLine& line, std::string_view) {
    line.verbose = true;
    return std::nullopt;
}

Result SetExact(CommandLine& line, std::string_view) {
    line.exact = true;
    return std::nullopt;
}

Result SetSeparator(CommandLine& line, std::string_view value) {
    // The length is tested first, because an empty value has no value[0].
    if (value.size() != 1 || !IsSeparatorByte(value[0]))
        return "option '--separator' takes one printable ASCII character that is not a digit, sign, 'e' or 'E'";
    line.separator = value[0];
    return std::nullopt;
}

Result SetTable(CommandLine& line, std::string_view) {
    line.table = true;
    return std::nullopt;
}

Result SetPlot(CommandLine& line, std::string_view value) {
    if (value.empty()) return "option '--plot' takes the name of a file";
    line.plot = std::string(value);
    return std::nullopt;
}

Result SetParabolas(CommandLine& line, std::string_view value) {
    int n = 0;
    for (char ch : value) {
        // -1 marks a bad value. A further digit is taken only while n is at most 64, so n never
        // exceeds 649: "648" reaches 648 and fails the range test below, while a fourth digit
        // would turn it into -1.
        n = ch >= '0' && ch <= '9' && n <= plot::kMaxParabolas ? n * 10 + (ch - '0') : -1;
        if (n < 0) break;
    }
    // Since 0 is refused here, line.parabolas can use 0 to mean that the option was not given.
    if (value.empty() || n < plot::kMinParabolas || n > plot::kMaxParabolas || n % 2 != 0)
        return "option '--parabolas' takes an even number from 2 to 64, not '" + std::string(value) + "'";
    line.parabolas = n;
    return std::nullopt;
}

// ParseCommandLine returns right after this option, so later arguments and the combination checks
// are not looked at. An error in an earlier option is still reported first.
Result SetHelp(CommandLine& line, std::string_view) {
    line.action = CommandLine::Action::Help;
    return std::nullopt;
}

Result SetVersion(CommandLine& line, std::string_view) {
    line.action = CommandLine::Action::Version;
    return std::nullopt;
}

using G = OptionGroup;

// Each entry holds the long name, the short letter or 0, the value's placeholder, the group, the
// description and the function that applies it. An empty placeholder means that the option takes
// no value. An entry without a description shares the description of the next entry that has one,
// so the last entry of a group needs one. Entries of a group must stay together, or UsageText
// prints its heading twice. Names must be string literals, because getopt_long needs them
// null-terminated.
constexpr OptionEntry kOptions[] = {
    {"c", 0, "C", G::Fields, "", SetField<Field::C>},
    {"d", 0, "D", G::Fields, "", SetField<Field::D>},
    {"e", 0, "E", G::Fields, "", SetField<Field::E>},
    {"f", 0, "F", G::Fields, "the coefficients of F(x), from x^3 down", SetField<Field::F>},
    {"p", 0, "P", G::Fields, "", SetField<Field::P>},
    {"q", 0, "Q", G::Fields, "", SetField<Field::Q>},
    {"r", 0, "R", G::Fields, "", SetField<Field::R>},
    {"t", 0, "T", G::Fields, "the coefficients of G(x), from x^3 down", SetField<Field::T>},
    {"a", 0, "A", G::Fields, "", SetField<Field::A>},
    {"b", 0, "B", G::Fields, "the lower and the upper limit", SetField<Field::B>},
    {"eps", 0, "EPS", G::Fields, "the precision; below {floor} it becomes {floor}", SetField<Field::Eps>},
    {"batch", 0, "", G::Batch,
     "read problems from standard input, one a line: eleven\n"
     "tab-separated texts (c d e f p q r t a b eps); write one\n"
     "line for each, in input order: the result, or \"error: \"\n"
     "and the message. An empty line, or one that begins with #,\n"
     "is answered with itself; a line longer than 4194304 bytes\n"
     "with an error",
     SetBatch},
    {"jobs", 0, "N", G::Batch,
     "calculate N lines at once, 1 to 256 (default: one for each\n"
     "CPU that simps-cli may use, here {jobs})",
     SetJobs},
    {"verbose", 0, "", G::Output,
     "add tab-separated columns after the result: the number\n"
     "of subintervals of the last Simpson value and the last\n"
     "difference of two values (result TAB n TAB difference);\n"
     "then eight counts of how F(x)/G(x) was evaluated: in the\n"
     "fast loops, in plain code (an operand those cannot take),\n"
     "one at a time with checks; and at the points of the pairs,\n"
     "on one thread, by the calling thread and by each of 3\n"
     "helpers of a parallel sum. The counts depend on the\n"
     "machine and on what else runs; the other columns do not",
     SetVerbose},
    {"exact", 0, "", G::Output,
     "also print what is known exactly: before the calculation a\n"
     "line \"exact\", a tab and the integral to 30 digits, or\n"
     "\"diverges\", a tab and the roots of G in [a, b], or\n"
     "\"undefined\"; after the result a line \"true error\", a tab\n"
     "and the result less the integral, and a warning on standard\n"
     "error where that exceeds eps. With --batch, three more\n"
     "columns: the integral (or diverges, undefined), the true\n"
     "error (or the roots) and the warning",
     SetExact},
    {"separator", 0, "CHAR", G::Output, "use CHAR as the decimal separator instead of the locale's", SetSeparator},
    {"table", 0, "", G::Output,
     "before the result, the table of refinements, tab-separated:\n"
     "a header line, then for each Simpson value as it is computed\n"
     "n, S_n, S_n - S_(n/2) and the ratio of the last two\n"
     "differences (18 and 6 significant digits); with --exact\n"
     "also S_n - I, the true error; up to the error that ends the\n"
     "calculation, if one does",
     SetTable},
    {"plot", 0, "FILE", G::Output,
     "write a picture of F(x)/G(x) over [a, b] to FILE as SVG:\n"
     "the curve, the areas above and below the axis, the roots of\n"
     "G and the Simpson parabolas, with the result or the error\n"
     "(nothing when a field cannot be read)",
     SetPlot},
    {"parabolas", 0, "N", G::Output,
     "with --plot: the parabolas of N subintervals, an even number\n"
     "from 2 to 64 (default: the most subintervals the calculation\n"
     "computed whose parabolas stay 24 pixels wide)",
     SetParabolas},
    {"help", 'h', "", G::Information, "print this help and end", SetHelp},
    {"version", 0, "", G::Information, "print the version and end", SetVersion},
};

// The descriptions spell these numbers out, so changing a constant stops the build until the text
// is changed too. The message in SetParabolas also quotes 2 and 64 and needs the same care.
static_assert(LineReader::kMaxLine == 4194304 && kMaxJobs == 256, "the usage text quotes both limits");
static_assert(plot::kMinParabolas == 2 && plot::kMaxParabolas == 64 && plot::kTableDigits == 18 &&
                  plot::kRatioDigits == 6,
              "the usage text quotes the picture's and the table's numbers");
static_assert(kMaxHelpers == 3, "the usage text says how many helpers --verbose counts");

// An option's description with its placeholders filled in.
std::string HelpText(std::string_view help, int defaultJobs) {
    const std::pair<std::string_view, std::string> values[] = {
        {"{jobs}", std::to_string(defaultJobs)},
        {"{floor}", std::string(kEpsLowerBoundText)},
    };
    std::string text(help);
    // Replaces every occurrence, as {floor} stands twice in the description of --eps. The search
    // resumes behind the inserted value, so inserted text is never searched again.
    for (const auto& [name, value] : values)
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
            text.replace(at, name.size(), value);
    return text;
}

// getopt_long reports an option by its index in kOptions plus this.
constexpr int kFirstIndex = 256;

std::string LongName(const OptionEntry& option) { return "--" + std::string(option.name); }

// Checks that concern several options; run once every option has been read.
Result CheckCombination(const CommandLine& line) {
    // These tests look at what was given, not at the order it came in. line.jobs is empty unless
    // --jobs was read, so even --jobs 1 without --batch is refused.
    if (line.action == CommandLine::Action::Batch && line.anyField)
        return "--batch reads the field texts from standard input only";
    if (line.action != CommandLine::Action::Batch && line.jobs) return "--jobs applies to --batch only";
    if (line.action == CommandLine::Action::Batch && (line.table || line.plot))
        return "--table and --plot apply to one calculation, not to --batch";
    if (line.parabolas != 0 && !line.plot) return "--parabolas applies to --plot only";
    return std::nullopt;
}

// The usage error for an argument that getopt_long did not recognise: an
// unknown option, or a long option shortened so far that several begin so.
std::string Unrecognised(std::string_view arg) {
    if (arg.substr(0, 2) != "--") return "unknown option '" + std::string(arg) + "'";
    std::string_view name = arg.substr(2);
    // Cuts off an attached value: "--ver=1" is looked up as "ver".
    name = name.substr(0, name.find('='));
    // An empty name, as in "--=x", would be a prefix of every option and list them all as
    // candidates.
    if (name.empty()) return "unknown option '" + std::string(arg) + "'";
    std::vector<std::string> candidates;
    // "--ver" finds --verbose and --version and is reported as ambiguous. "--p" does not come here
    // although --plot begins with it, because getopt_long prefers an exact name.
    for (const OptionEntry& option : kOptions)
        if (option.name.substr(0, name.size()) == name) candidates.push_back(LongName(option));
    if (candidates.size() < 2) return "unknown option '--" + std::string(name) + "'";
    std::string message = "option '--" + std::string(name) + "' is ambiguous: it could be ";
    // Three candidates would be joined as "X, Y or Z", two as "X or Y".
    for (std::size_t i = 0; i < candidates.size(); ++i)
        message += (i == 0 ? "" : i + 1 == candidates.size() ? " or " : ", ") + candidates[i];
    return message;
}

}  // namespace

std::span<const OptionEntry> Options() { return kOptions; }

Result ParseCommandLine(int argc, char** argv, CommandLine& line) {
    // The leading '-' makes getopt_long return an operand as code 1. The ':' after it makes a
    // missing value come back as ':' rather than '?'.
    std::string shortOptions = "-:";  // operands in order; no messages of getopt's own
    std::vector<::option> longOptions;
    for (std::size_t i = 0; i < std::size(kOptions); ++i) {
        const OptionEntry& entry = kOptions[i];
        if (entry.shortName != 0) shortOptions += entry.shortName;
        // The number returned for a long option is its table index plus 256, which keeps it apart
        // from the character codes of the short letters.
        longOptions.push_back({entry.name.data(), entry.value.empty() ? no_argument : required_argument, nullptr,
                               kFirstIndex + static_cast<int>(i)});
    }
    // getopt_long finds the end of the array by this all-zero element.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    opterr = 0;
    optind = 0;  // a fresh scan, also when called again
    for (;;) {
        const int code = ::getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
        if (code == -1) break;
        if (code == 1) return "unexpected argument '" + std::string(optarg) + "'";
        const OptionEntry* entry = nullptr;
        // For both error codes optopt identifies the option concerned, and it is 0 for a long name
        // that is unknown or ambiguous.
        const int reported = code == '?' || code == ':' ? optopt : code;
        if (reported >= kFirstIndex) {
            entry = &kOptions[reported - kFirstIndex];
        } else {
            // Entries without a short letter hold 0 there, so a reported 0 must not be compared
            // with them: it would select one of those entries instead of reaching Unrecognised.
            for (const OptionEntry& candidate : kOptions)
                if (reported != 0 && candidate.shortName == reported) entry = &candidate;
        }
        if (entry == nullptr) {
            if (reported != 0) return "unknown option '-" + std::string(1, static_cast<char>(reported)) + "'";
            // getopt_long has already stepped past the argument it rejected, so that argument is
            // the one before optind.
            return Unrecognised(argv[optind - 1]);
        }
        // The option is known but was used wrongly. If it takes a value, the value is missing;
        // otherwise one was attached with '=', as in "--help=yes", where the message quotes "yes".
        if (code == '?' || code == ':') {
            if (!entry->value.empty()) return "option '" + LongName(*entry) + "' needs a value";
            const std::string_view arg = argv[optind - 1];
            return "option '" + LongName(*entry) + "' takes no value, but was given '" +
                   std::string(arg.substr(arg.find('=') + 1)) + "'";
        }
        std::string_view value;
        if (!entry->value.empty()) {
            // With "--f=--r", optarg points behind the '=' and not at the start of an argument, so
            // the test below lets the value through. A negative number such as "-1" also passes,
            // having a single dash.
            value = optarg;
            // A value of its own argument that begins with "--" is the next
            // option: the value was left out ("--f --r 1").
            if (optarg == argv[optind - 1] && value.substr(0, 2) == "--")
                return "option '" + LongName(*entry) + "' needs a value, not '" + std::string(value) + "'";
        }
        // A repeated option is applied again and the later value replaces the earlier one: "--a 1
        // --a 2" leaves 2.
        if (Result error = entry->apply(line, value)) return error;
        if (line.action == CommandLine::Action::Help || line.action == CommandLine::Action::Version)
            return std::nullopt;
    }
    // A bare "--" ends the scan, so operands after it are not returned as code 1 and have to be
    // caught here.
    if (optind < argc) return "unexpected argument '" + std::string(argv[optind]) + "'";
    return CheckCombination(line);
}

std::string UsageText(int defaultJobs) {
    // The defaults are taken from DefaultText when the text is built. The single value shown for
    // all coefficients is that of C.
    std::string text =
        "usage: simps-cli [OPTION]...\n"
        "       simps-cli --batch [OPTION]... < PROBLEMS\n"
        "\n"
        "Integrates F(x)/G(x) over [a, b] with the composite Simpson rule, exactly as\n"
        "the Simps window does, where F(x) = c x^3 + d x^2 + e x + f and\n"
        "G(x) = p x^3 + q x^2 + r x + t. Each field option takes a field's text as typed\n"
        "in the window; a field left out is empty and gets the window's default\n"
        "(eps " + std::string(DefaultText(Field::Eps)) + ", a " + std::string(DefaultText(Field::A)) +
        ", b " + std::string(DefaultText(Field::B)) + ", coefficients " + std::string(DefaultText(Field::C)) +
        ").\n";
    // Indexed by the numeric value of OptionGroup, so the order must match that enumeration.
    constexpr const char* kHeadings[] = {"Fields", "Many problems at once", "Output", "Information"};
    constexpr std::size_t kColumn = 19;  // where the descriptions begin
    std::string names;
    std::optional<OptionGroup> group;
    for (const OptionEntry& option : kOptions) {
        // group starts empty and so differs from the first entry's group, which prints the first
        // heading too.
        if (option.group != group) {
            group = option.group;
            text.append("\n").append(kHeadings[static_cast<int>(option.group)]).append(":\n");
        }
        if (!names.empty()) names += ", ";
        if (option.shortName != 0) names.append("-").append(1, option.shortName).append(", ");
        names += LongName(option);
        if (!option.value.empty()) names.append(" ").append(option.value);
        // The names stay collected for the next entry: --c, --d and --e are printed together with
        // --f, in front of its description.
        if (option.help.empty()) continue;

        const std::string help = HelpText(option.help, defaultJobs);
        std::string line = "  " + names;
        names.clear();
        // Names of up to 18 characters share a line with the description and keep at least one
        // space before it: "  --separator CHAR" has exactly 18. Longer ones, such as the 28
        // characters of the four numerator options, get a line of their own.
        if (line.size() < kColumn) {
            line.resize(kColumn, ' ');
        } else {
            text += line + "\n";
            line.assign(kColumn, ' ');
        }
        // Prints one line for each part between line feeds, with the names before the first and
        // blanks before the others. After the last part start becomes the size plus one, which
        // ends the loop.
        for (std::size_t start = 0; start <= help.size();) {
            const std::size_t end = std::min(help.find('\n', start), help.size());
            text += line + help.substr(start, end - start) + "\n";
            line.assign(kColumn, ' ');
            start = end + 1;
        }
    }
    text +=
        "\n"
        "Exit status: 0 when the result is printed (--batch: when standard input is\n"
        "read to its end and every line is answered without an error); 1 after a\n"
        "calculation error (--batch: once every line is answered, when any was answered\n"
        "with an error) or a failure to read the input or to write the output; 2 after\n"
        "a usage error. Messages go to standard error.\n";
    return text;
}

}  // namespace simps::cli
