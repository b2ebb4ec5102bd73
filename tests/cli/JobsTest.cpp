// simps-cli --batch --jobs: the same answers in the same order whatever the
// number of jobs, streaming through pipes, and spread with GNU parallel; the
// default number of jobs.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Answer.h"
#include "cli/Child.h"
#include "cli/Io.h"
#include "numeric/DecimalSeparator.h"
#include "support/OneCpu.h"
#include "support/RunProcess.h"

namespace simps {
namespace {

using test::Child;
using test::ProcessResult;
using test::RunProcess;

// A mixed batch: quick and slow problems (eps 1e-2 and 1e-14, so the jobs
// finish out of order), conversion and arithmetic errors, malformed lines,
// carriage returns, bad UTF-8, an over-long line, and a last line without its
// line feed.
std::vector<std::string> MixedBatch() {
    std::vector<std::string> lines;
    std::uint32_t seed = 20261215;
    auto next = [&](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    for (int i = 0; i < 240; ++i) {
        std::string line;
        switch (i % 12) {
            case 3: line = "0\t0\tabc\t1\t0\t0\t1\t0\t1\t2\t"; break;
            case 5: line = "0\t0\t0\t1\t0\t0\t1\t0\t0\t1\t"; break;
            case 7: line = i % 24 == 7 ? "1\t2\t3" : ""; break;
            case 9: line = i % 24 == 9 ? "0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t1e-2\t" : "0\t0\t0\t1\t0\t0\t1\t0\t\xc3\x28\t2\t"; break;
            case 11: line = "0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t1e-14\r"; break;
            default: {
                const int a = next(3);
                line = std::to_string(next(5) - 2) + "\t" + std::to_string(next(7) - 3) + "\t" +
                       std::to_string(next(9) - 4) + "\t" + std::to_string(1 + next(9)) + "\t0\t" +
                       std::to_string(next(3)) + "\t" + std::to_string(1 + next(4)) + "\t" +
                       std::to_string(1 + next(5)) + "\t" + std::to_string(a) + "\t" +
                       std::to_string(a + 1 + next(4)) + "\t" + (next(2) != 0 ? "1e-14" : "");
            }
        }
        lines.push_back(line);
    }
    lines[100] = std::string(cli::LineReader::kMaxLine + 1, '1');
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    text.pop_back();  // the last line without its line feed
    return text;
}

// `text` with each line cut before its fourth tab: the work counts that
// --verbose writes after the difference follow the cores a line was given.
std::string WithoutWorkCounts(const std::string& text) {
    std::string kept;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::size_t cut = line.find('\t');
        for (int tab = 2; tab <= 3 && cut != std::string::npos; ++tab) cut = line.find('\t', cut + 1);
        kept += line.substr(0, cut) + "\n";
    }
    return kept;
}

ProcessResult Batch(const std::vector<std::string>& extra, const std::string& input) {
    std::vector<std::string> argv = {SIMPS_CLI_PATH, "--batch"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return RunProcess(argv, input, {"LC_ALL=C"});
}

TEST(Jobs, AnyNumberOfJobsGivesTheOutputOfOne) {
    const std::vector<std::string> lines = MixedBatch();
    const std::string input = Joined(lines);
    SetDecimalSeparator('.');
    std::string expected;
    bool anyError = false;
    for (const auto& line : lines) {
        const cli::Reply reply =
            line.size() > cli::LineReader::kMaxLine ? cli::TooLongAnswer() : cli::BatchAnswer(line, false);
        expected += reply.text;
        anyError = anyError || reply.failed;
    }
    ASSERT_TRUE(anyError) << "the batch holds errors";

    const ProcessResult one = Batch({"--jobs", "1"}, input);
    EXPECT_EQ(one.exitCode, 1) << one.err;
    EXPECT_EQ(one.out, expected);
    for (const char* jobs : {"2", "3", "8"}) {
        const ProcessResult many = Batch({"--jobs", jobs}, input);
        EXPECT_EQ(many.exitCode, 1) << many.err;
        EXPECT_EQ(many.err, "");
        EXPECT_EQ(many.out, one.out) << "--jobs " << jobs;
    }
    EXPECT_EQ(Batch({}, input).out, one.out) << "the default number of jobs";
    EXPECT_EQ(WithoutWorkCounts(Batch({"--jobs=2", "--verbose"}, input).out),
              WithoutWorkCounts(Batch({"--jobs", "1", "--verbose"}, input).out));
}

// A caller that writes one line and waits for its answer before writing the
// next gets every answer while its input is still open.
TEST(Jobs, AnswersStreamThroughPipes) {
    const std::pair<std::string, std::string> exchanges[] = {
        {"0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t\n", "0.69\n"},
        {"0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t1e-14\n", "0.69314718055995\n"},
        {"1\t2\t3\n", "error: expected 11 tab-separated fields (c d e f p q r t a b eps), got 3.\n"},
        {"0\t0\t0\t1\t0\t0\t1\t0\t0\t1\t\n", "error: Floating point division by zero.\n"},
        {"0\t0\t0\t1\t0\t0\t1\t0\t2\t1\t1e-14\r\n", "-0.69314718055995\n"},
    };
    for (const char* jobs : {"1", "2"}) {
        Child child({SIMPS_CLI_PATH, "--batch", "--jobs", jobs}, Child::Piped(), Child::Piped());
        ASSERT_TRUE(child.spawned());
        for (const auto& [line, answer] : exchanges) {
            ASSERT_TRUE(child.Write(line));
            EXPECT_EQ(child.ReadLine(), answer) << "--jobs " << jobs;
        }
        child.CloseInput();
        EXPECT_EQ(child.ReadAll(), "");
        EXPECT_EQ(child.Wait(), 1) << "two lines were answered with an error";
        EXPECT_FALSE(child.killed()) << "--jobs " << jobs << ": no answer came, the watchdog ended the run";
    }
}

TEST(Jobs, UsageErrors) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--batch", "--jobs", "0"}, {"--batch", "--jobs", "257"},
          {"--batch", "--jobs", "99999999999999999999"}, {"--batch", "--jobs", "-1"},
          {"--batch", "--jobs", "two"}, {"--batch", "--jobs", ""}, {"--batch", "--jobs=1x"}, {"--batch", "--jobs"},
          {"--jobs", "2", "--f", "1"}}) {
        std::vector<std::string> argv = {SIMPS_CLI_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessResult r = RunProcess(argv, "", {"LC_ALL=C"});
        EXPECT_EQ(r.exitCode, 2) << args.back();
        // One line, then the hint.
        EXPECT_EQ(r.err.rfind("simps-cli: ", 0), 0u) << r.err;
        const std::string hint = "\nTry 'simps-cli --help' for more information.\n";
        ASSERT_GT(r.err.size(), hint.size()) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - hint.size()), hint);
        EXPECT_EQ(r.err.find('\n'), r.err.size() - hint.size()) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

#if !defined(_WIN32)  // GNU parallel is a Linux program
// The README's recipe for spreading a batch over machines, run on this one:
// GNU parallel cuts the input into blocks of whole lines, runs simps-cli on
// each and keeps the blocks' order.
TEST(Jobs, GnuParallelRecipeGivesTheOutputOfOneRun) {
    std::vector<std::string> lines = MixedBatch();
    lines[100] = "0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t";  // no 4 MiB line: GNU parallel keeps its own limits
    const std::string input = Joined(lines) + "\n";
    ProcessResult parallel = RunProcess({"/usr/bin/parallel", "--will-cite", "--pipe", "--keep-order", "--block",
                                         "1k", "-j", "3", SIMPS_CLI_PATH, "--batch", "--separator", "."},
                                        input, {"LC_ALL=C"});
    // GNU parallel exits with the number of runs that failed: here each
    // block holds a line answered with an error.
    ASSERT_GT(parallel.exitCode, 0) << "GNU parallel (Debian package parallel, dev.sh installs it): " << parallel.err;
    ASSERT_LT(parallel.exitCode, 100) << parallel.err;
    const ProcessResult one = Batch({}, input);
    EXPECT_EQ(parallel.out, one.out);
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), static_cast<long>(lines.size()));
}
#endif

// By default one job for each CPU the process may use: under an affinity mask
// of one CPU, --help names 1 as the default. The mask is this thread's (on
// Windows the process's), which the child process inherits.
TEST(Jobs, DefaultFollowsTheAffinityMask) {
    ProcessResult help;
    {
        test::OneCpu one;
        ASSERT_TRUE(one.confined());
        help = RunProcess({SIMPS_CLI_PATH, "--help"}, "", {"LC_ALL=C"});
    }
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("CPU that simps-cli may use, here 1)"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace simps
