// simps-cli as a user runs it: the real executable, its output and exit codes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/BatchLine.h"
#include "cli/CliRun.h"
#include "command/CalculateCommand.h"
#include "numeric/DecimalSeparator.h"
#include "support/RunProcess.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace simps {
namespace {

using test::Cli;
using test::Columns;
using test::ProcessResult;

std::string Joined(const std::vector<std::string>& args) {
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    return joined;
}


// Simpson's rule with n subintervals for 1/x over [1, 2], in double: a
// reference for the differences that --verbose shows.
double SimpsonOfReciprocal(int n) {
    const double h = 1.0 / n;
    double sum = 1.0 + 0.5;
    for (int i = 1; i < n; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) / (1.0 + i * h);
    return sum * h / 3;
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
        // Values after "=", the options ended by "--", and a long option shortened.
        {{"--f", "1", "--r", "1", "--"}, "0.69\n"},
        {{"--separator=,", "--f=1", "--r=1", "--eps=0,5"}, "0,5\n"},
        {{"--f=1", "--r=1", "--a=-2", "--b=-1", "--eps=1e-14"}, "-0.69314718055995\n"},
        {{"--ep", "1e-14", "--f", "1", "--r", "1"}, "0.69314718055995\n"},
    };
    for (const auto& c : cases) {
        ProcessResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, 0) << Joined(c.args) << r.err;
        EXPECT_EQ(r.out, c.out) << Joined(c.args);
        EXPECT_EQ(r.err, "") << Joined(c.args);
    }
}

// A calculation error: "simps-cli: ", for a text that is not a number the
// field's name, and the window's message.
TEST(Cli, ErrorsGoToStandardErrorWithExitCode1) {
    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    const Case cases[] = {
        {{"--a", "1"}, "simps-cli: Invalid floating point operation.\n"},
        {{"--f", "1", "--r", "1", "--b", "1e5000"}, "simps-cli: b: '1e5000' is not a valid floating point value.\n"},
        {{"--a", "abc"}, "simps-cli: a: 'abc' is not a valid floating point value.\n"},
        {{"--a", " 1x "}, "simps-cli: a: ' 1x ' is not a valid floating point value.\n"},
        {{"--e", "50%s%n"}, "simps-cli: e: '50%s%n' is not a valid floating point value.\n"},
        {{"--eps", "1.5.5"}, "simps-cli: eps: '1.5.5' is not a valid floating point value.\n"},
        {{"--t", "1", "--c", "x"}, "simps-cli: c: 'x' is not a valid floating point value.\n"},
        {{"--f", "1", "--t", "-"}, "simps-cli: t: '-' is not a valid floating point value.\n"},
        {{"--f=--r", "--r", "1"}, "simps-cli: f: '--r' is not a valid floating point value.\n"},
        // The command converts eps, a, b, then c to t: the first bad text is named.
        {{"--t", "y", "--a", "x", "--eps", "1"}, "simps-cli: a: 'x' is not a valid floating point value.\n"},
        {{"--a", "0", "--f", "1", "--r", "1"}, "simps-cli: Floating point division by zero.\n"},
        {{"--f", "1e4000", "--t", "1e-4000"}, "simps-cli: Floating point overflow.\n"},
        {{"--f", "1", "--t", "1", "--a", std::string(5000, '1')},
         "simps-cli: a: Format result longer than 4096 characters.\n"},
#if !defined(_WIN32)  // a Windows command line is UTF-16: every argument is valid UTF-8
        {{"--a", "\xff\xfe"}, "simps-cli: the text of a is not valid UTF-8.\n"},
#endif
        {{"--a", "\xc3\xa9"}, "simps-cli: a: '\xc3\xa9' is not a valid floating point value.\n"},
    };
    for (const auto& c : cases) {
        ProcessResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

// A usage error is one line naming the fault, then the hint; exit code 2.
TEST(Cli, UsageErrorsExitWith2) {
    const std::string separatorRule =
        "option '--separator' takes one printable ASCII character that is not a digit, sign, 'e' or 'E'";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--verbose=1"}, "option '--verbose' takes no value, but was given '1'"},
        {{"--batch=", "--jobs", "1"}, "option '--batch' takes no value, but was given ''"},
        {{"--f", "--r", "1"}, "option '--f' needs a value, not '--r'"},
        {{"--f", "1", "--r", "--"}, "option '--r' needs a value, not '--'"},
        {{"--f", "1", "--", "--r", "1"}, "unexpected argument '--r'"},
        {{"--x", "1"}, "unknown option '--x'"},
        {{"--x=1"}, "unknown option '--x'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--ver"}, "option '--ver' is ambiguous: it could be --verbose or --version"},
        {{"--a"}, "option '--a' needs a value"},
        {{"--f", "1", "--eps"}, "option '--eps' needs a value"},
        {{"plain"}, "unexpected argument 'plain'"},
        {{"--f", "1", "2"}, "unexpected argument '2'"},
        {{"--separator", "ab"}, separatorRule},
        {{"--separator", ""}, separatorRule},
        {{"--separator", "1"}, separatorRule},
        {{"--separator", "e"}, separatorRule},
        {{"--separator", "-"}, separatorRule},
        {{"--separator", " "}, separatorRule},
        {{"--separator", "\xC3"}, separatorRule},
        {{"--batch", "--a", "1"}, "--batch reads the field texts from standard input only"},
    };
    for (const auto& c : cases) {
        ProcessResult r = Cli(c.args);
        EXPECT_EQ(r.exitCode, 2) << Joined(c.args);
        EXPECT_EQ(r.err, "simps-cli: " + c.message + "\nTry 'simps-cli --help' for more information.\n")
            << Joined(c.args);
        EXPECT_EQ(r.out, "");
    }
}

// Without arguments there is nothing to calculate: the usage, on standard error.
TEST(Cli, NoArgumentsPrintsTheUsage) {
    ProcessResult r = Cli({});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, Cli({"--help"}).out);
    EXPECT_EQ(r.err.rfind("usage: simps-cli", 0), 0u) << r.err;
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
    EXPECT_EQ(dotted.err, "simps-cli: eps: '0.5' is not a valid floating point value.\n");
    // Without the option the locale decides; LC_ALL=C has ".".
    EXPECT_EQ(Cli({"--f", "1", "--r", "1", "--eps", "0.5"}).out, "0.5\n");
}

#if defined(_WIN32)
// The user's decimal symbol, where the Region settings keep it; restored at the
// end. These tests run alone (cli.WindowsSetting): any simps-cli started
// meanwhile would read the symbol they set.
class WindowsSetting : public ::testing::Test {
protected:
    static constexpr const wchar_t* kKey = L"Control Panel\\International";
    static constexpr const wchar_t* kValue = L"sDecimal";

    void SetUp() override {
        wchar_t saved[64];
        DWORD size = sizeof saved;
        ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_SZ, nullptr, saved, &size), ERROR_SUCCESS);
        saved_ = saved;
    }
    void TearDown() override {
        if (!saved_.empty()) Set(saved_);
    }
    static void Set(const std::wstring& symbol) {
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_SZ, symbol.c_str(),
                                    static_cast<DWORD>((symbol.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

private:
    std::wstring saved_;
};

// simps-cli takes the symbol under the rule of every system: one byte that
// cannot be part of a number, else ".". --separator still overrides it.
TEST_F(WindowsSetting, TheDecimalSymbolDecides) {
    const struct {
        const wchar_t* symbol;
        char separator;
    } cases[] = {{L",", ','}, {L";", ';'}, {L"'", '\''}, {L".", '.'}, {L"\u066B", '.'}, {L"\u00B7", '.'},
                 {L",,", '.'}, {L"", '.'},   {L"1", '.'},   {L"e", '.'}, {L"-", '.'}};
    for (const auto& c : cases) {
        Set(c.symbol);
        const std::string sep(1, c.separator);
        const ProcessResult r = Cli({"--f", "1", "--r", "1", "--eps", "0" + sep + "001"});
        EXPECT_EQ(r.out, "0" + sep + "693\n") << "symbol " << static_cast<int>(c.symbol[0]) << ": " << r.err;
        EXPECT_EQ(r.exitCode, 0);
    }
    Set(L",");
    EXPECT_EQ(Cli({"--separator", ".", "--f", "1", "--r", "1"}).out, "0.69\n");
    const ProcessResult batch = Cli({"--batch"}, "0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t0,5\n0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t0.5\n");
    EXPECT_EQ(batch.out, "0,5\nerror: '0.5' is not a valid floating point value.\n");
    EXPECT_EQ(batch.exitCode, 1);
}
#endif

// --verbose: the result, the last subinterval count and the last difference,
// then the work counts, split by tabs, in plain ASCII. For 1/x over [1, 2]
// with eps 1e-14 the refinement ends at n = 4096, and the last difference
// S(2048) - S(4096) is (15/16) (h^4 / 180) (D(2) - D(1)) with h = 1/2048,
// where D = -6/x^4 is the third derivative of 1/x, up to terms in h^6 and the
// rounding of the sums.
TEST(Cli, VerboseAddsColumns) {
    ProcessResult r = Cli({"--f", "1", "--r", "1", "--eps", "1e-14", "--verbose"});
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    for (unsigned char c : r.out) EXPECT_LT(c, 0x80) << r.out;
    const std::vector<std::string> columns = Columns(r.out.substr(0, r.out.size() - 1));
    ASSERT_EQ(columns.size(), 11u) << r.out;
    EXPECT_EQ(columns[0], "0.69314718055995");
    EXPECT_EQ(columns[1], "4096");
    // The passes 4, 8, ..., 4096 make n + 1 evaluations each, 8199 in all: the
    // ends and the last point of each one at a time with checks (33), the n - 2
    // points of the pairs (8166) in the fast loops and, below the count that
    // takes helper threads, on one thread.
    const std::vector<std::string> counts(columns.begin() + 3, columns.end());
    EXPECT_EQ(counts, (std::vector<std::string>{"8166", "0", "33", "8166", "0", "0", "0", "0"}));
    const double h = 1.0 / 2048;
    const double expected = 15.0 / 16 * std::pow(h, 4) / 180 * (6.0 - 6.0 / 16);
    EXPECT_NEAR(std::strtod(columns[2].c_str(), nullptr), expected, expected * 1e-2) << columns[2];
    EXPECT_NE(columns[2].find('E'), std::string::npos) << "the general format writes 1.6E-15 so";

    // The same figures as the window's tooltip shows.
    SetDecimalSeparator('.');
    cli::FieldTexts fields;
    fields.SetText(Field::F, "1");
    fields.SetText(Field::R, "1");
    fields.SetText(Field::Eps, "1e-14");
    EXPECT_EQ(DescribeOutcome(RunCalculateCommand(fields)),
              "n = " + columns[1] + ", |S \u2212 S_prev| = " + columns[2]);
}

// Batch answers, one a line, in input order; blank and '#' lines come back as
// they are, so that a table with headings and gaps stays in line with its
// answers.
TEST(Cli, Batch) {
    const std::string input =
        "# c\td\te\tf\tp\tq\tr\tt\ta\tb\teps\n"        // a heading
        "0\t0\t0\t1\t0\t0\t1\t0\t\t\t\n"               // 1/x, defaults for a, b, eps
        "0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t1e-14\n"        // the same with eps 1e-14
        "0\t0\tabc\t1\t0\t0\t1\t0\t1\t2\t\n"           // a bad text
        "\t\t\t\t\t\t\t\t\t\t\n"                       // every field empty
        "0\t0\t0\t1\t0\t0\t1\t0\t0\t1\t\n"             // 1/x from 0
        "1\t2\t3\n"                                    // malformed
        "\n"                                           // blank line
        "\r\n"                                         // blank line, CR LF
        "#\r\n"                                        // a bare '#', CR LF
        " # not a heading\n"                           // '#' only counts first
        "0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t1e-2\t\n"       // twelve fields
        "0\t0\t0\t1\t0\t0\t1\t0\t\xc3\x28\t2\t\n"      // not UTF-8
        "0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t\r\n"           // a carriage return is ignored
        "0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t1e-2\r\r\n";     // but only one: eps is "1e-2\r"
    ProcessResult r = Cli({"--batch"}, input);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "# c\td\te\tf\tp\tq\tr\tt\ta\tb\teps\n"
              "0.69\n"
              "0.69314718055995\n"
              "error: 'abc' is not a valid floating point value.\n"
              "error: Invalid floating point operation.\n"
              "error: Floating point division by zero.\n"
              "error: expected 11 tab-separated fields (c d e f p q r t a b eps), got 3.\n"
              "\n"
              "\n"
              "#\n"
              "error: expected 11 tab-separated fields (c d e f p q r t a b eps), got 1.\n"
              "error: expected 11 tab-separated fields (c d e f p q r t a b eps), got 12.\n"
              "error: the text of a is not valid UTF-8.\n"
              "0.69\n"
              "error: '1e-2\r' is not a valid floating point value.\n");
}

// The exit status tells whether every line got a result: 1 once any line got
// an error, after every answer has been written; blank and '#' lines are no
// errors.
TEST(Cli, BatchExitStatus) {
    const std::string good = "0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t\n";
    struct Case {
        const char* what;
        std::string input, out;
        int exitCode;
    };
    const Case cases[] = {
        {"no input", "", "", 0},
        {"good lines", good + good, "0.69\n0.69\n", 0},
        {"good lines, a heading and a gap", "# 1/x\n" + good + "\n" + good, "# 1/x\n0.69\n\n0.69\n", 0},
        {"one bad text among good lines", good + "0\t0\t0\t1\t0\t0\t1\t0\tx\t2\t\n" + good,
         "0.69\nerror: 'x' is not a valid floating point value.\n0.69\n", 1},
        {"one arithmetic fault first", "0\t0\t0\t1\t0\t0\t1\t0\t0\t1\t\n" + good + good,
         "error: Floating point division by zero.\n0.69\n0.69\n", 1},
        {"one malformed line last", good + good + "1\t2\n",
         "0.69\n0.69\nerror: expected 11 tab-separated fields (c d e f p q r t a b eps), got 2.\n", 1},
    };
    for (const auto& c : cases) {
        for (const char* jobs : {"1", "2"}) {
            ProcessResult r = Cli({"--batch", "--jobs", jobs}, c.input);
            EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ", --jobs " << jobs;
            EXPECT_EQ(r.out, c.out) << c.what << ", --jobs " << jobs;
            EXPECT_EQ(r.err, "") << c.what << ", --jobs " << jobs;
        }
    }
}

// The columns in batch mode, with the separator of the numbers: 1/x over
// [1, 2] with eps 1e-2 stops at n = 8, after |S(8) - S(4)|.
TEST(Cli, BatchVerboseAndLastLineWithoutLineFeed) {
    ProcessResult r = Cli({"--batch", "--verbose", "--separator", ","},
                          "0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t0,01\n# heading\n0\t0\t0\t1\t0\t0\t1\t0\t0\t1\t0,01");
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    std::istringstream lines(r.out);
    std::string first, second, third;
    std::getline(lines, first);
    std::getline(lines, second);
    std::getline(lines, third);
    const std::vector<std::string> columns = Columns(first);
    ASSERT_EQ(columns.size(), 11u) << first;
    EXPECT_EQ(columns[0], "0,69");
    EXPECT_EQ(columns[1], "8");
    // n = 4 and 8: 5 + 9 evaluations, 3 + 3 of them one at a time.
    const std::vector<std::string> counts(columns.begin() + 3, columns.end());
    EXPECT_EQ(counts, (std::vector<std::string>{"8", "0", "6", "8", "0", "0", "0", "0"}));
    std::string difference = columns[2];
    ASSERT_EQ(difference.find('.'), std::string::npos) << difference;
    ASSERT_NE(difference.find(','), std::string::npos) << difference;
    difference[difference.find(',')] = '.';
    const double expected = std::abs(SimpsonOfReciprocal(8) - SimpsonOfReciprocal(4));
    EXPECT_NEAR(std::strtod(difference.c_str(), nullptr), expected, expected * 1e-12) << columns[2];
    EXPECT_EQ(second, "# heading");
    EXPECT_EQ(third, "error: Floating point division by zero.");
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
    EXPECT_EQ(r.err, "simps-cli: Integral did not converge within 1073741824 subintervals.\n");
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
