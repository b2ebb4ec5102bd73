// simps-cli --exact: the integral's exact value (or why there is none) before
// the calculation, the true error after it, a warning beyond eps, and the
// same as three columns in batch mode. ln 2 = 0.6931471805599453094172321214581765...
// and ln 11001 = 9.3057414567394357032592... are the published values (the
// inputs as read move the latter from its 21st digit on).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Child.h"
#include "cli/CliRun.h"

namespace simps {
namespace {

using test::Child;
using test::Cli;
using test::ProcessResult;
using test::Split;

TEST(CliExact, TheExactValueBeforeAndTheTrueErrorAfter) {
    const ProcessResult r = Cli({"--exact", "--f", "1", "--r", "1", "--eps", "1e-14"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // 0.69314718055995 - ln 2 = 4.6905827678785418...E-15: within eps, no warning.
    EXPECT_EQ(r.out, "exact\t0.693147180559945309417232121458\n0.69314718055995\ntrue error\t4.69058276787854E-15\n");
    EXPECT_EQ(r.err, "");
    // The result line keeps its --verbose columns.
    const ProcessResult verbose = Cli({"--exact", "--verbose", "--f", "1", "--r", "1", "--eps", "1e-14"});
    const std::vector<std::string> lines = Split(verbose.out, '\n');
    ASSERT_EQ(lines.size(), 3u) << verbose.out;
    EXPECT_EQ(lines[1].rfind("0.69314718055995\t4096\t", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "true error\t4.69058276787854E-15");
}

// The sharp peak: the two first Simpson values agree, the result 0 is off by
// the whole integral, about 3.14158790.
TEST(CliExact, AnErrorBeyondEpsIsWarnedOf) {
    const ProcessResult r =
        Cli({"--exact", "--f", "1e-6", "--q", "1", "--r", "-0.6", "--t", "0.090000000001", "--a", "0", "--b", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Split(r.out, '\n');
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0].rfind("exact\t3.14158790", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "0");
    EXPECT_EQ(lines[2].rfind("true error\t-3.14158790", 0), 0u) << lines[2];
    EXPECT_EQ(r.err.rfind("simps-cli: warning: the result is off by -3.14158790", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(", more than eps: the Simpson values for n = 4 and n = 8"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("agreed before Simpson's error was below eps"), std::string::npos) << r.err;
}

// A divergent integral and a long calculation: the line "exact" comes while
// the calculation still runs (1/x on [-1, 2] runs to 2^30 subintervals;
// 1/(x + 0.0001) on [0, 1.1] with eps 1e-14 for half a minute).
TEST(CliExact, TheLineComesBeforeALongCalculation) {
    struct Row {
        std::vector<std::string> args;
        const char* line;
    };
    const Row rows[] = {
        {{"--f", "1", "--r", "1", "--a", "-1", "--b", "2"}, "exact\tdiverges\tx = 0 (multiplicity 1)\n"},
        {{"--f", "1", "--r", "1", "--t", "0.0001", "--a", "0", "--b", "1.1", "--eps", "1e-14"},
         "exact\t9.3057414567394357032"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> argv = {SIMPS_CLI_PATH, "--exact"};
        argv.insert(argv.end(), row.args.begin(), row.args.end());
        Child child(argv, Child::Piped(), Child::Piped());
        ASSERT_TRUE(child.spawned());
        const std::string line = child.ReadLine();
        EXPECT_TRUE(child.Running()) << "the calculation ended before the line came";
        child.Kill();
        const std::string expected = row.line;
        EXPECT_EQ(line.substr(0, expected.size()), expected);
    }
}

TEST(CliExact, ErrorsKeepTheirMessagesAndExitCodes) {
    struct Row {
        std::vector<std::string> args;
        const char *out, *err;
    };
    const Row rows[] = {
        {{"--f", "1", "--r", "1", "--a", "0", "--b", "2"}, "exact\tdiverges\tx = 0 (multiplicity 1)\n",
         "simps-cli: Floating point division by zero.\n"},
        {{}, "exact\tundefined\n", "simps-cli: Invalid floating point operation.\n"},
        // (x - 1) / (x - 1) is 1 but at x = 1, where 0 / 0 ends the calculation.
        {{"--e", "1", "--f", "-1", "--r", "1", "--t", "-1", "--a", "0"}, "exact\t2\n",
         "simps-cli: Invalid floating point operation.\n"},
        // A text that is not a number: no inputs read, no line.
        {{"--f", "x"}, "", "simps-cli: f: 'x' is not a valid floating point value.\n"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args = {"--exact"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const ProcessResult r = Cli(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, row.out);
        EXPECT_EQ(r.err, row.err);
    }
    // A result for a divergent integral: exit 0, and a warning.
    const ProcessResult coarse = Cli({"--exact", "--f", "1", "--r", "1", "--a", "-1", "--b", "2", "--eps", "1000"});
    EXPECT_EQ(coarse.exitCode, 0);
    EXPECT_EQ(coarse.out, "exact\tdiverges\tx = 0 (multiplicity 1)\n0\n");
    EXPECT_EQ(coarse.err,
              "simps-cli: warning: the integral diverges (G has a root in [a, b] at x = 0 (multiplicity 1)), "
              "so the result means nothing.\n");
}

TEST(CliExact, BatchAddsThreeColumns) {
    const std::string input =
        "0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t1e-14\n"  // ln 2
        "0\t0\t0\t1\t0\t0\t1\t0\t0\t2\t\n"       // 1/x on [0, 2]: diverges, division by zero
        "0\t0\t0\t0\t0\t0\t0\t0\t1\t2\t\n"       // undefined
        "# a comment\n"
        "0\t0\tx\t1\t0\t0\t1\t0\t1\t2\t\n"       // not a number
        "0\t0\t0\t1\t0\t0\t1\t0\t-1\t2\t1000\n"; // diverges, with a result
    const ProcessResult r = Cli({"--batch", "--exact"}, input);
    EXPECT_EQ(r.exitCode, 1) << "lines answered with errors";
    const std::vector<std::string> lines = Split(r.out, '\n');
    ASSERT_EQ(lines.size(), 6u) << r.out;
    EXPECT_EQ(lines[0], "0.69314718055995\t0.693147180559945309417232121458\t4.69058276787854E-15\t");
    EXPECT_EQ(lines[1], "error: Floating point division by zero.\tdiverges\tx = 0 (multiplicity 1)\t");
    EXPECT_EQ(lines[2], "error: Invalid floating point operation.\tundefined\t\t");
    EXPECT_EQ(lines[3], "# a comment");
    EXPECT_EQ(lines[4], "error: 'x' is not a valid floating point value.\t\t\t");
    EXPECT_EQ(lines[5], "0\tdiverges\tx = 0 (multiplicity 1)\t"
                        "the integral diverges (G has a root in [a, b] at x = 0 (multiplicity 1)), so the "
                        "result means nothing");
    // The same answers from several jobs.
    EXPECT_EQ(Cli({"--batch", "--exact", "--jobs", "3"}, input).out, r.out);
}

}  // namespace
}  // namespace simps
