// simps-cli as a user runs it: the real executable, its output and exit codes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Simps/CalculateCommand.h"
#include "cli/BatchLine.h"
#include "numeric/DecimalSeparator.h"
#include "support/RunProcess.h"

namespace simps {
namespace {

using test::ProcessResult;
using test::RunProcess;

ProcessResult Cli(std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.begin(), SIMPS_CLI_PATH);
    return RunProcess(args, input, {"LC_ALL=C"});
}

struct OptionCase {
    std::vector<std::string> args;
    const char* out;
};

// Each option, with integrals whose values are known: 1/x over [1, 2] is ln 2,
// x^2 over [0, 3] is 9, x over [0, 2] is 2, x^3 over [0, 1] is 1/4, 1/x^3 and
// 1/x^2 over [1, 2] are 3/8 and 1/2.
TEST(Cli, EachOptionReachesItsField) {
    const OptionCase cases[] = {
        {{"--f", "1", "--r", "1"}, "0.69\n"},
        {{"--f", "1", "--r", "1", "--eps", "1e-14"}, "0.69314718055995\n"},
        {{"--f=1", "--r=1", "--eps=1e-14"}, "0.69314718055995\n"},
        {{"--f", "1", "--r", "1", "--a", "2", "--b", "1"}, "-0.69\n"},
        {{"--d", "1", "--t", "1", "--a", "0", "--b", "3"}, "9\n"},
        {{"--e", "1", "--t", "1", "--a", "0", "--b", "2"}, "2\n"},
        {{"--c", "1", "--t", "1", "--a", "0", "--b", "1", "--eps", "1e-14"}, "0.25\n"},
        {{"--f", "1", "--p", "1", "--eps", "1e-14"}, "0.375\n"},
        {{"--f", "1", "--q", "1", "--eps", "1e-14"}, "0.5\n"},
        {{"--f", "1", "--r", "1", "--eps", "1"}, "1\n"},
        {{"--f", "1", "--r", "1", "--eps", "0"}, "0.69314718055995\n"},
        {{"--f", "-1", "--r", "1", "--eps", "-1"}, "-0.69314718055995\n"},
    };
    for (const auto& c : cases) {
        ProcessResult r = Cli(c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(r.exitCode, 0) << joined << r.err;
        EXPECT_EQ(r.out, c.out) << joined;
        EXPECT_EQ(r.err, "") << joined;
    }
}

TEST(Cli, ErrorsGoToStandardErrorWithExitCode1) {
    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    const Case cases[] = {
        {{}, "Invalid floating point operation.\n"},
        {{"--a", "abc"}, "'abc' is not a valid floating point value.\n"},
        {{"--a", " 1x "}, "' 1x ' is not a valid floating point value.\n"},
        {{"--e", "50%s%n"}, "'50%s%n' is not a valid floating point value.\n"},
        {{"--eps", "1.5.5"}, "'1.5.5' is not a valid floating point value.\n"},
        {{"--a", "0", "--f", "1", "--r", "1"}, "Floating point division by zero.\n"},
        {{"--f", "1e4000", "--t", "1e-4000"}, "Floating point overflow.\n"},
        {{"--f", "1", "--t", "1", "--a", std::string(5000, '1')}, "Format result longer than 4096 characters.\n"},
        {{"--a", "\xff\xfe"}, "the text of a is not valid UTF-8.\n"},
    };
    for (const auto& c : cases) {
        ProcessResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

TEST(Cli, UsageErrorsExitWith2) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--x", "1"}, {"--a"}, {"--eps"}, {"plain"}, {"--separator", "ab"},
          {"--separator", ""}, {"--separator", "1"}, {"--separator", "e"}, {"--separator", "-"},
          {"--separator", " "}, {"--separator", "\xC3"}, {"--batch", "--a", "1"}}) {
        ProcessResult r = Cli(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.err.find("usage: simps-cli"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
}

TEST(Cli, HelpAndVersion) {
    ProcessResult help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: simps-cli", 0), 0u);
    ProcessResult version = Cli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("simps-cli ", 0), 0u);
    EXPECT_EQ(version.out.back(), '\n');
}

TEST(Cli, DecimalSeparator) {
    EXPECT_EQ(Cli({"--separator", ",", "--f", "1", "--r", "1"}).out, "0,69\n");
    EXPECT_EQ(Cli({"--separator", ",", "--f", "1", "--r", "1", "--eps", "0,5"}).out, "0,5\n");
    ProcessResult dotted = Cli({"--separator", ",", "--eps", "0.5"});
    EXPECT_EQ(dotted.err, "'0.5' is not a valid floating point value.\n");
    // Without the option the locale decides; LC_ALL=C has ".".
    EXPECT_EQ(Cli({"--f", "1", "--r", "1", "--eps", "0.5"}).out, "0.5\n");
}

TEST(Cli, Verbose) {
    ProcessResult r = Cli({"--f", "1", "--r", "1", "--eps", "1e-14", "--verbose"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("0.69314718055995\tn = 4096, |S \u2212 S_prev| = ", 0), 0u) << r.out;
}

TEST(Cli, Batch) {
    const std::string input =
        "0\t0\t0\t1\t0\t0\t1\t0\t\t\t\n"               // 1/x, defaults for a, b, eps
        "0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t1e-14\n"        // the same with eps 1e-14
        "0\t0\tabc\t1\t0\t0\t1\t0\t1\t2\t\n"           // a bad text
        "\t\t\t\t\t\t\t\t\t\t\n"                       // every field empty
        "0\t0\t0\t1\t0\t0\t1\t0\t0\t1\t\n"             // 1/x from 0
        "1\t2\t3\n"                                    // malformed
        "\n"                                           // blank line
        "0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t1e-2\t\n"       // twelve fields
        "0\t0\t0\t1\t0\t0\t1\t0\t\xc3\x28\t2\t\n"      // not UTF-8
        "0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t\r\n";          // a carriage return is ignored
    ProcessResult r = Cli({"--batch"}, input);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "0.69\n"
              "0.69314718055995\n"
              "error: 'abc' is not a valid floating point value.\n"
              "error: Invalid floating point operation.\n"
              "error: Floating point division by zero.\n"
              "error: expected 11 tab-separated fields (c d e f p q r t a b eps), got 3.\n"
              "error: expected 11 tab-separated fields (c d e f p q r t a b eps), got 1.\n"
              "error: expected 11 tab-separated fields (c d e f p q r t a b eps), got 12.\n"
              "error: the text of a is not valid UTF-8.\n"
              "0.69\n");
}

TEST(Cli, BatchVerboseAndLastLineWithoutLineFeed) {
    ProcessResult r = Cli({"--batch", "--verbose", "--separator", ","}, "0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t0,01");
    EXPECT_EQ(r.out.rfind("0,69\tn = 8, |S \u2212 S_prev| = ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
}

TEST(Cli, BatchVeryLongLine) {
    std::string line = "0\t0\t0\t1\t0\t0\t1\t0\t" + std::string(1 << 20, '1') + "\t2\t\n";
    ProcessResult r = Cli({"--batch"}, line + "0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t\n");
    EXPECT_EQ(r.out, "error: Format result longer than 4096 characters.\n0.69\n");
    std::string zeros = "0." + std::string(1 << 20, '0') + "\t0\t0\t1\t0\t0\t1\t0\t1\t2\t\n";
    EXPECT_EQ(Cli({"--batch"}, zeros).out, "0.69\n");
}

#ifdef SIMPS_LONG_TESTS
// A pole inside [a, b] that no sample point hits: the refinement runs to its
// bound (about 2^31 integrand values, several seconds) and reports it.
TEST(Cli, NonConvergenceIsAnError) {
    ProcessResult r = Cli({"--a", "-1", "--b", "2", "--f", "1", "--r", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Integral did not converge within 1073741824 subintervals.\n");
}
#endif

// The window and the command-line tool run the same command: the tool's text
// equals the command's own for the worked examples.
TEST(Cli, AgreesWithTheCommand) {
    SetDecimalSeparator('.');
    const std::vector<std::string> lines = {
        "0\t0\t0\t1\t0\t0\t1\t0\t\t\t",
        "0\t0\t0\t1\t0\t0\t1\t0\t\t\t1e-14",
        "0\t0\t0\t1\t0\t0\t1\t0\t2\t1\t1e-14",
        "1\t-2\t3\t-4\t0.5\t1\t2\t3\t0\t1\t1e-10",
        "0\t0\t0\t1\t0\t0\t1\t0\t1.5\t1.5\t",
    };
    std::string input;
    std::string expected;
    for (const auto& line : lines) {
        input += line + "\n";
        std::string error;
        auto fields = cli::ParseBatchLine(line, error);
        ASSERT_TRUE(fields.has_value()) << error;
        expected += RunCalculateCommand(*fields).text + "\n";
    }
    EXPECT_EQ(Cli({"--batch"}, input).out, expected);
}

}  // namespace
}  // namespace simps
