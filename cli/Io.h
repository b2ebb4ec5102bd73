#pragma once
// simps-cli's standard streams, on the file descriptors themselves: every read
// and write is checked, so a failure is never mistaken for the end of the input
// or for success.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/SystemIo.h"

namespace simps::cli {

// Call first in main. A standard stream that was closed when the program
// started (`>&-`) is remembered as closed, and the null device takes its
// descriptor so that no file the program opens later lands on it. The streams
// carry bytes as they are: on Windows too, a line ends with a line feed alone.
void GuardStandardDescriptors();

// True when GuardStandardDescriptors found `fd` (0, 1 or 2) closed.
bool StartedClosed(int fd);

// `text` on standard error as it is; nothing when standard error started closed.
void WriteStandardError(std::string_view text);

// "simps-cli: ", `message` and a line feed on standard error.
void ReportMessage(std::string_view message);

// "simps-cli: <what>: <strerror(error)>" and a line feed on standard error.
void ReportSystemError(std::string_view what, int error);

// Buffered output to a descriptor. The first failed write ends all writing:
// later text is dropped and `error()` tells why.
class Output {
public:
    static constexpr std::size_t kCapacity = std::size_t{1} << 16;

    explicit Output(int fd);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Buffers `text`; writes the buffer out once it holds kCapacity bytes.
    void Append(std::string_view text);
    // Writes out everything buffered. False once any write has failed.
    bool Flush();
    // Flushes and closes the descriptor. False when anything failed; closing a
    // stream that started closed and was never written to is no failure.
    bool Close();

    bool pending() const { return !buffer_.empty(); }
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

private:
    void WriteOut();

    int fd_;
    bool startedClosed_;
    int error_ = 0;
    std::string buffer_;
};

// Wakes a reader blocked in LineReader: Signal() ends its wait now and every
// later one; safe from any thread.
using Wakeup = system::WakeSignal;

// Lines from a descriptor, without their line feeds; a last line without one
// counts too. A line longer than kMaxLine bytes is skipped, never held.
class LineReader {
public:
    static constexpr std::size_t kMaxLine = std::size_t{4} << 20;

    enum class Result { Line, TooLong, End, Error, Woken };

    // `waiting(true)` is called before the reader blocks for input that has not
    // arrived yet, `waiting(false)` when it goes on. A signal on `wakeup` ends
    // any wait with Woken.
    LineReader(int fd, const Wakeup& wakeup, std::function<void(bool)> waiting = {});

    // The next line into `line`. After Error, `error()` is the errno; a partial
    // line read before the error is dropped.
    Result Next(std::string& line);
    int error() const { return error_; }

private:
    system::Input::Fill Read();

    system::Input input_;
    std::function<void(bool)> waiting_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    int error_ = 0;
};

}  // namespace simps::cli
