#pragma once
// What simps-cli's streams (cli/Io) ask of the operating system, on the C
// library's descriptors (0, 1, 2 and those OpenForWriting gives). One file
// per system: SystemIoPosix.cpp, SystemIoWindows.cpp. Errors are errno values,
// so that a message names a failure in the same words everywhere.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace simps::cli::system {

// The program's arguments, argv[0] first, in UTF-8 as on Linux: `argv` as it
// is, and on Windows the command line as typed (main's argv there holds the
// arguments in the ANSI code page, which drops what it cannot show).
std::vector<std::string> Arguments(int argc, char** argv);

// Readies the standard descriptor `fd` (0, 1 or 2) for bytes as they are (no
// line-end translation). False when it was closed; it then holds something
// harmless (the null device), so that no file opened later takes its place.
bool PrepareStandard(int fd);

// Writes all of `data`; the errno of the first failure, or 0.
int WriteAll(int fd, const char* data, std::size_t size);

// Closes `fd`; its errno, or 0. The descriptor is gone either way.
int Close(int fd);

// Whether `fd` is a terminal (on Windows a console).
bool IsTerminal(int fd);

// Creates or truncates the file at `path` for writing into `fd`; the errno, or 0.
int OpenForWriting(const std::string& path, int& fd);

// Wakes a reader blocked in Input::Read: once signalled, it ends that wait and
// every later one. Signal is safe from any thread.
class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void Signal();

    struct State;
    State& state() const { return *state_; }

private:
    std::unique_ptr<State> state_;
};

// A descriptor read in chunks, each read waiting for input until some arrives
// or `wake` is signalled.
class Input {
public:
    enum class Fill { Data, End, Error, Woken };

    Input(int fd, const WakeSignal& wake);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Up to `capacity` bytes into `buffer`, their count into `size` (Data);
    // the errno into `error` (Error). A wake-up wins over input that is there
    // too. `waiting(true)` is called before the read blocks for input that
    // has not arrived yet, `waiting(false)` when it goes on.
    Fill Read(char* buffer, std::size_t capacity, std::size_t& size, int& error,
              const std::function<void(bool)>& waiting);

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace simps::cli::system
