// simps-cli --batch on any bytes (NUL, invalid UTF-8, carriage returns,
// lines over the longest one read): exactly one output line per input line,
// in order, each the same as the single-problem form of the same fields
// gives (the calculation of Answer.h on the fields this target splits out
// itself), "error: " for a line without eleven fields and the too-long
// answer for a line over LineReader::kMaxLine bytes.
//
// Input: one byte of options (bit 0: two jobs; bit 1: a line of
// kMaxLine + 1 bytes first), then the standard input. Every calculation is
// cancelled past 4096 subintervals, the same way in both forms, so that the
// work stays bounded.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Answer.h"
#include "cli/Batch.h"
#include "cli/BatchLine.h"
#include "cli/Io.h"
#include "numeric/Errors.h"
#include "numeric/Fpu.h"

namespace {

using simps::cli::kBatchFields;
using simps::cli::kBatchOrder;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "BatchFuzz: %s\n", what.c_str());
    std::abort();
}

constexpr std::int32_t kMostSubintervals = 4096;

// Cancels past kMostSubintervals, as the batch is told to.
class Bounded final : public simps::CalculationView {
public:
    bool Continue(std::int32_t n) override { return n <= kMostSubintervals; }
};

// What simps-cli --batch answers a line, from the single-problem form.
std::string Expected(std::string_view line) {
    if (line.size() > simps::cli::LineReader::kMaxLine) return simps::cli::TooLongAnswer().text;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') return std::string(line) + "\n";
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (parts.size() != kBatchFields) return {};  // an error; its words are the parser's
    simps::cli::FieldTexts fields;
    for (std::size_t i = 0; i < kBatchFields; ++i) fields.SetText(kBatchOrder[i], parts[i]);
    simps::CalculationSession session(false);
    Bounded view;
    simps::cli::Failure failure;
    const std::optional<std::string> result = simps::cli::Calculate(session, fields, view, false, failure);
    return (result ? *result : "error: " + simps::Sentence(failure.message)) + "\n";
}

// Runs the batch with `input` as its standard input; gives its standard output.
std::string RunBatch(const std::string& input, int jobs) {
    const int in = memfd_create("stdin", 0), out = memfd_create("stdout", 0);
    if (in < 0 || out < 0) Fail("memfd_create");
    for (std::size_t done = 0; done < input.size();) {
        const ssize_t n = write(in, input.data() + done, input.size() - done);
        if (n <= 0) Fail("write");
        done += static_cast<std::size_t>(n);
    }
    lseek(in, 0, SEEK_SET);
    const int savedIn = dup(STDIN_FILENO), savedOut = dup(STDOUT_FILENO);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    simps::cli::BatchOptions options;
    options.jobs = jobs;
    options.cancelBeyond = kMostSubintervals;
    simps::cli::RunBatch(options);
    dup2(savedIn, STDIN_FILENO);
    dup2(savedOut, STDOUT_FILENO);
    close(savedIn);
    close(savedOut);
    std::string output(static_cast<std::size_t>(lseek(out, 0, SEEK_END)), '\0');
    if (pread(out, output.data(), output.size(), 0) != static_cast<ssize_t>(output.size())) Fail("read");
    close(in);
    close(out);
    return output;
}

std::string Visible(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 300)) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    simps::ResetFpu();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int jobs = (data[0] & 1) != 0 ? 2 : 1;
    std::string input;
    if ((data[0] & 2) != 0) input.assign(simps::cli::LineReader::kMaxLine + 1, '7').append("\n");
    input.append(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<std::string_view> lines;
    const std::string_view all(input);
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t feed = all.find('\n', start);
        const std::size_t end = feed == std::string_view::npos ? all.size() : feed;
        lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }

    const std::string output = RunBatch(input, jobs);
    std::size_t at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t feed = output.find('\n', at);
        if (feed == std::string::npos)
            Fail(std::to_string(lines.size()) + " input lines, " + std::to_string(i) + " output lines");
        const std::string_view got = std::string_view(output).substr(at, feed + 1 - at);
        const std::string expected = Expected(lines[i]);
        const bool same = expected.empty() ? got.substr(0, 7) == "error: " : got == expected;
        if (!same)
            Fail("line " + std::to_string(i + 1) + " '" + Visible(lines[i]) + "': batch '" + Visible(got) +
                 "', single '" + Visible(expected) + "'");
        at = feed + 1;
    }
    if (at != output.size()) Fail("output beyond the last input line: '" + Visible(output.substr(at)) + "'");
    return 0;
}
