// simps-cli's standard streams: a failed read or write never passes for
// success, over-long batch lines are skipped, and answers show at once on a
// terminal.

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "cli/Child.h"
#include "cli/Io.h"

namespace simps {
namespace {

using test::Child;

const std::string kLine = "0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t\n";  // 1/x over [1, 2]: 0.69

#if defined(_WIN32)
// A disk that is always full: under wine, Linux's /dev/full (a path under
// \\?\unix\ is one of the system underneath); its writes fail with
// ERROR_DISK_FULL.
const std::string kFull = "\\\\?\\unix\\dev\\full";
const std::string kNull = "NUL";
#else
const std::string kFull = "/dev/full";
const std::string kNull = "/dev/null";
#endif

struct FailureCase {
    const char* what;
    std::vector<std::string> args;
    Child::Stream in, out;
    std::string input;
    const char* message;  // on standard error
};

// Every failure to read the input or write the output ends the run with exit
// code 1 and names the stream and the reason.
TEST(Streams, ReadAndWriteFailuresExitWith1) {
    const char* const noSpace = "simps-cli: cannot write standard output: No space left on device\n";
    const char* const outClosed = "simps-cli: cannot write standard output: Bad file descriptor\n";
    const FailureCase cases[] = {
        {"result to /dev/full", {"--f", "1", "--r", "1"}, Child::Piped(), Child::File(kFull), "", noSpace},
        {"help to /dev/full", {"--help"}, Child::Piped(), Child::File(kFull), "", noSpace},
        {"version to /dev/full", {"--version"}, Child::Piped(), Child::File(kFull), "", noSpace},
        {"batch to /dev/full", {"--batch"}, Child::Piped(), Child::File(kFull), kLine, noSpace},
        {"batch of 2 jobs to /dev/full", {"--batch", "--jobs", "2"}, Child::Piped(), Child::File(kFull),
         kLine + kLine + kLine, noSpace},
        {"result to a closed output", {"--f", "1", "--r", "1"}, Child::Piped(), Child::Closed(), "", outClosed},
        {"batch to a closed output", {"--batch"}, Child::Piped(), Child::Closed(), kLine, outClosed},
#if !defined(_WIN32)  // Windows gives no folder as a standard stream
        {"batch from a directory", {"--batch"}, Child::File("/"), Child::Piped(), "",
         "simps-cli: cannot read standard input: Is a directory\n"},
#endif
        {"batch from a closed input", {"--batch"}, Child::Closed(), Child::Piped(), "",
         "simps-cli: cannot read standard input: Bad file descriptor\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {SIMPS_CLI_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Child child(argv, c.in, c.out);
        ASSERT_TRUE(child.spawned()) << c.what;
        if (!c.input.empty()) child.Write(c.input);
        child.CloseInput();
        const std::string out = c.out.kind == Child::Stream::Pipe ? child.ReadAll() : "";
        EXPECT_EQ(child.Wait(), 1) << c.what;
        EXPECT_EQ(child.err(), c.message) << c.what;
        EXPECT_EQ(out, "") << c.what;
        EXPECT_FALSE(child.killed()) << c.what;
    }
}

// Nothing to write is nothing lost: an empty batch may have a closed output.
TEST(Streams, EmptyBatchWithClosedOutputSucceeds) {
    Child child({SIMPS_CLI_PATH, "--batch"}, Child::File(kNull), Child::Closed());
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ(child.err(), "");
}

// The output fails while a long calculation runs (a pole inside [a, b] that no
// sample point hits refines to 2^30 subintervals) and the input stays open:
// the run ends at once with exit 1, neither finishing the calculation nor
// waiting for more input.
TEST(Streams, OutputFailureStopsEverything) {
    const std::string endless = "0\t0\t0\t1\t0\t0\t1\t0\t-1\t2\t\n";
    for (const char* jobs : {"1", "2"}) {
        Child child({SIMPS_CLI_PATH, "--batch", "--jobs", jobs}, Child::Piped(), Child::File(kFull));
        ASSERT_TRUE(child.spawned());
        ASSERT_TRUE(child.Write(kLine + endless));
        // Wait without closing the input: the reader waits for more, so the
        // first answer is written out, which fails.
        EXPECT_EQ(child.Wait(), 1) << "--jobs " << jobs;
        EXPECT_EQ(child.err(), "simps-cli: cannot write standard output: No space left on device\n");
        EXPECT_FALSE(child.killed()) << "--jobs " << jobs;
    }
}

TEST(Streams, OverLongLineIsAnsweredAndSkipped) {
    const std::size_t max = cli::LineReader::kMaxLine;
    const std::string prefix = "0\t0\t0\t1\t0\t0\t1\t0\t";
    const std::string suffix = "\t2\t";
    // The longest line kept: its a is four million zeros and a 1.
    const std::string longest = prefix + std::string(max - prefix.size() - suffix.size() - 1, '0') + "1" + suffix;
    ASSERT_EQ(longest.size(), max);
    const std::string tooLong = longest + "0";
    const std::string tooLongAnswer = "error: the line is longer than " + std::to_string(max) + " bytes.\n";
    for (const char* jobs : {"1", "2"}) {
        Child child({SIMPS_CLI_PATH, "--batch", "--jobs", jobs}, Child::Piped(), Child::Piped());
        ASSERT_TRUE(child.spawned());
        std::string out;
        std::thread feeder([&] {
            child.Write(kLine + tooLong + "\n" + longest + "\n" + tooLong + tooLong + "\n" + kLine + tooLong);
            child.CloseInput();
        });
        out = child.ReadAll();
        feeder.join();
        EXPECT_EQ(child.Wait(), 1) << "lines were answered with an error";
        EXPECT_EQ(child.err(), "");
        EXPECT_EQ(out, "0.69\n" + tooLongAnswer + "0.69\n" + tooLongAnswer +
                           "0.69\n" + tooLongAnswer)
            << "--jobs " << jobs;
    }
}

#if !defined(_WIN32)
// On a terminal every answer is shown at once, even while the input keeps
// coming so fast that simps-cli never waits for it. A feeder writes lines
// until the first answer appears on the terminal: the pipe and the reader's
// buffer hold a few hundred of these long lines, while answers held back until
// the output buffer fills would take over thirteen thousand lines.
TEST(Streams, AnswersShowAtOnceOnATerminal) {
    const std::string zeros(180, '0');  // leading zeros: a is still 1
    const std::string line = "0\t0\t0\t1\t0\t0\t1\t0\t" + zeros + "1\t2\t\n";
    constexpr int kLimit = 5000;
    for (const char* jobs : {"1", "2"}) {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        Child child({SIMPS_CLI_PATH, "--batch", "--jobs", jobs}, Child::Piped(), Child::File(::ptsname(master)));
        ASSERT_TRUE(child.spawned());
        std::atomic<bool> answered{false};
        std::atomic<int> fed{0};
        std::thread feeder([&] {
            while (!answered && fed < kLimit && child.Write(line)) ++fed;
        });
        std::string shown;
        char buf[4096];
        while (shown.find("0.69") == std::string::npos) {
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            shown.append(buf, static_cast<std::size_t>(n));
        }
        const int linesBeforeAnswer = fed;
        answered = true;
        feeder.join();
        child.CloseInput();
        // Drain the terminal so that simps-cli can finish; the reads end when it has.
        std::thread drain([&] {
            while (::read(master, buf, sizeof buf) > 0) {
            }
        });
        EXPECT_EQ(child.Wait(), 0);
        drain.join();
        ::close(master);
        EXPECT_LT(linesBeforeAnswer, kLimit) << "--jobs " << jobs << ": the first answer came only when the input paused";
        EXPECT_EQ(shown.rfind("0.69", 0), 0u) << "--jobs " << jobs;
        EXPECT_FALSE(child.killed());
    }
}

#endif

}  // namespace
}  // namespace simps
