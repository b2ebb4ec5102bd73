#include "cli/SystemIo.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cwchar>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace simps::cli::system {

namespace {

// The system's handle of a descriptor; nothing when it has none.
HANDLE HandleOf(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    return handle == INVALID_HANDLE_VALUE || handle == reinterpret_cast<HANDLE>(-2) ? nullptr : handle;
}

// The errno of a Windows error: the ones a stream meets by name, EIO for the rest.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:  // the pipe is being closed
            return EPIPE;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_DIRECTORY:
            return EISDIR;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        const int length = static_cast<int>(std::wcslen(wide[i]));
        const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], length, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(bytes), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, wide[i], length, utf8.data(), bytes, nullptr, nullptr);
        arguments.push_back(std::move(utf8));
    }
    ::LocalFree(wide);
    return arguments;
}

bool PrepareStandard(int fd) {
    if (HandleOf(fd) == nullptr) return false;  // nothing can land on it: files get handles of their own
    ::_setmode(fd, _O_BINARY);
    return true;
}

int WriteAll(int fd, const char* data, std::size_t size) {
    const HANDLE handle = HandleOf(fd);
    if (handle == nullptr) return EBADF;
    while (size > 0) {
        const DWORD chunk = size > (DWORD{1} << 30) ? DWORD{1} << 30 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(handle, data, chunk, &written, nullptr)) return ErrnoOf(::GetLastError());
        if (written == 0) return EIO;
        data += written;
        size -= written;
    }
    return 0;
}

int Close(int fd) { return ::_close(fd) == 0 ? 0 : errno; }

bool IsTerminal(int fd) {
    DWORD mode = 0;
    const HANDLE handle = HandleOf(fd);
    return handle != nullptr && ::GetConsoleMode(handle, &mode) != 0;
}

int OpenForWriting(const std::string& path, int& fd) {
    fd = -1;
    // The path is UTF-8, as Arguments gives it.
    const int wideLength = ::MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    if (wideLength <= 0) return ENOENT;
    std::vector<wchar_t> wide(static_cast<std::size_t>(wideLength));
    ::MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), wideLength);
    const HANDLE handle = ::CreateFileW(wide.data(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A folder's name gives "access denied"; say what it is.
        const DWORD attributes = ::GetFileAttributesW(wide.data());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
        return ErrnoOf(error);
    }
    fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return EMFILE;
    }
    return 0;
}

// A manual-reset event: once set it stays set.
struct WakeSignal::State {
    HANDLE event;
};

WakeSignal::WakeSignal() : state_(std::make_unique<State>(State{::CreateEventW(nullptr, TRUE, FALSE, nullptr)})) {
    if (state_->event == nullptr)
        throw std::system_error(ErrnoOf(::GetLastError()), std::generic_category(), "CreateEvent");
}

WakeSignal::~WakeSignal() { ::CloseHandle(state_->event); }

void WakeSignal::Signal() { ::SetEvent(state_->event); }

// Windows cannot wait for a pipe or a console to have input, nor interrupt a
// read in a portable way, so a thread of its own reads: one chunk at a time,
// when the reader asks for it (as soon as it has taken the one before). The reader waits for the chunk or the wake-up,
// whichever comes first. A reader that leaves (woken, or done) leaves the
// thread behind if it is blocked in its read; it owns what it uses and ends
// with its read, or with the process.
struct Input::State {
    struct Shared {
        HANDLE input = nullptr;
        HANDLE want = nullptr;   // auto-reset: the reader asks for a chunk
        HANDLE ready = nullptr;  // auto-reset: the chunk is there
        std::atomic<bool> leaving{false};
        std::vector<char> chunk;
        DWORD size = 0;
        DWORD error = 0;  // of the read; ERROR_HANDLE_EOF at the end of the input
        ~Shared() {
            if (want != nullptr) ::CloseHandle(want);
            if (ready != nullptr) ::CloseHandle(ready);
        }
    };

    int fd;
    HANDLE wake;
    std::shared_ptr<Shared> shared;
    bool asked = false;  // a chunk was asked for and has not been taken
    bool ended = false;  // the read thread has ended: no more chunks

    static void ReadLoop(std::shared_ptr<Shared> shared) {
        for (;;) {
            ::WaitForSingleObject(shared->want, INFINITE);
            if (shared->leaving) return;
            DWORD got = 0;
            if (::ReadFile(shared->input, shared->chunk.data(), static_cast<DWORD>(shared->chunk.size()), &got,
                           nullptr)) {
                shared->size = got;
                shared->error = got == 0 ? ERROR_HANDLE_EOF : 0;
            } else {
                const DWORD error = ::GetLastError();
                shared->size = 0;
                // The writer of a pipe has closed it: the end of the input.
                shared->error = error == ERROR_BROKEN_PIPE ? ERROR_HANDLE_EOF : error;
            }
            const bool last = shared->error != 0;
            ::SetEvent(shared->ready);
            if (last) return;
        }
    }
};

Input::Input(int fd, const WakeSignal& wake) : state_(std::make_unique<State>()) {
    state_->fd = fd;
    state_->wake = wake.state().event;
}

Input::~Input() {
    if (state_->shared) {
        state_->shared->leaving = true;
        ::SetEvent(state_->shared->want);
    }
}

Input::Fill Input::Read(char* buffer, std::size_t capacity, std::size_t& size, int& error,
                        const std::function<void(bool)>& waiting) {
    State& s = *state_;
    if (s.ended) return Fill::End;
    if (!s.shared) {
        auto shared = std::make_shared<State::Shared>();
        shared->input = HandleOf(s.fd);
        shared->want = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        shared->ready = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (shared->input == nullptr || shared->want == nullptr || shared->ready == nullptr) {
            error = shared->input == nullptr ? EBADF : ErrnoOf(::GetLastError());
            return Fill::Error;
        }
        shared->chunk.resize(capacity < (std::size_t{1} << 16) ? capacity : std::size_t{1} << 16);
        try {
            std::thread(State::ReadLoop, shared).detach();
        } catch (const std::system_error& e) {
            error = e.code().value();
            return Fill::Error;
        }
        s.shared = std::move(shared);
    }
    if (!s.asked) {
        ::SetEvent(s.shared->want);
        s.asked = true;
    }
    const HANDLE events[2] = {s.wake, s.shared->ready};  // the wake-up first: it wins
    DWORD which = ::WaitForMultipleObjects(2, events, FALSE, 0);
    if (which == WAIT_TIMEOUT) {
        if (waiting) waiting(true);
        which = ::WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (waiting) waiting(false);
    }
    if (which == WAIT_OBJECT_0) return Fill::Woken;
    if (which != WAIT_OBJECT_0 + 1) {
        error = ErrnoOf(::GetLastError());
        return Fill::Error;
    }
    s.asked = false;
    const State::Shared& chunk = *s.shared;
    if (chunk.error == ERROR_HANDLE_EOF) {
        s.ended = true;
        return Fill::End;
    }
    if (chunk.error != 0) {
        s.ended = true;
        error = ErrnoOf(chunk.error);
        return Fill::Error;
    }
    std::copy(chunk.chunk.begin(), chunk.chunk.begin() + chunk.size, buffer);
    size = chunk.size;
    // The thread reads the next chunk while this one is taken apart.
    ::SetEvent(s.shared->want);
    s.asked = true;
    return Fill::Data;
}

}  // namespace simps::cli::system
