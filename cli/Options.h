#pragma once
// simps-cli's command line: the table of its options, the parser (getopt_long,
// GNU conventions) and the usage text made from the table.
//
// The table is the one list of options. The usage text is written from it,
// and the tests check the manual page (packaging/simps-cli.1) and the bash
// completion (packaging/simps-cli.bash-completion) against it. A new option is
// one entry in kOptions (Options.cpp), one handler beside it, and what it sets
// in CommandLine; then its paragraph in the manual page and its name in the
// completion.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/BatchLine.h"

namespace simps::cli {

// What the command line asks for.
struct CommandLine {
    enum class Action { Calculate, Batch, Help, Version };
    Action action = Action::Calculate;
    FieldTexts fields;
    bool anyField = false;  // a field option was given
    bool verbose = false;
    bool exact = false;
    std::optional<int> jobs;
    std::optional<char> separator;
    bool table = false;               // --table
    std::optional<std::string> plot;  // --plot FILE
    std::optional<std::string> convergence;  // --convergence FILE
    int parabolas = 0;                // --parabolas N; 0 for the picture's default
};

// Where an option's paragraph stands in the usage text.
enum class OptionGroup { Fields, Batch, Output, Information };

struct OptionEntry {
    std::string_view name;  // the long name, after "--"; a string literal (getopt reads it as a C string)
    char shortName;         // after "-", or 0 for none
    std::string_view value;  // the value's name in the usage ("EPS"); empty for an option without a value
    OptionGroup group;
    // The usage's description, one line per "\n"; "{jobs}" stands for the
    // default number of jobs, "{floor}" for the text of eps's lower bound.
    // An entry with an empty description shares the next entry's.
    std::string_view help;
    // Takes the option's value (empty for an option without one) into the
    // command line; returns a usage error, or nothing.
    std::optional<std::string> (*apply)(CommandLine& line, std::string_view value);
};

// Every option, in the order of the usage text.
std::span<const OptionEntry> Options();

// Reads argv[1 .. argc-1] into `line`. An option's value follows it as the next
// argument or after "=" ("--eps 1e-14", "--eps=1e-14"); "--" ends the options;
// a long option may be shortened to any prefix that names it alone. Stops at
// --help and --version. Returns nothing, or the usage error to report, without
// the program's name and the line feed.
std::optional<std::string> ParseCommandLine(int argc, char** argv, CommandLine& line);

// The usage text (--help), with its line feeds; `defaultJobs` is the number of
// jobs --batch runs without --jobs.
std::string UsageText(int defaultJobs);

// The line that follows a usage error's.
constexpr std::string_view kTryHelp = "Try 'simps-cli --help' for more information.";

}  // namespace simps::cli
