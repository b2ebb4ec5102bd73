/*
 * Does descriptor input and output with POSIX calls and turns failures into errno values. Writing
 * loops until the whole buffer is taken. Reading polls two descriptors at once, the input and the
 * read end of a WakeSignal's pipe, so a signal from another thread can end a wait that has no
 * input.
 */
#include "cli/SystemIo.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace simps::cli::system {

std::vector<std::string> Arguments(int argc, char** argv) { return {argv, argv + argc}; }

bool PrepareStandard(int fd) {
    // Only EBADF means closed; another fcntl failure still counts as an open descriptor.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return true;
    const int null = ::open("/dev/null", O_RDWR);
    // open returns the lowest free number, which may be fd itself; closing it then would undo the
    // repair.
    if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
    }
    return false;
}

int WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A non-blocking descriptor is full: sleep until it takes more, instead of
                // spinning on write.
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, -1);
                continue;
            }
            return errno;
        }
        // Without this, a write that takes nothing would repeat forever.
        if (n == 0) return EIO;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

int Close(int fd) { return ::close(fd) == 0 ? 0 : errno; }

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

int OpenForWriting(const std::string& path, int& fd) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? errno : 0;
}

// The read end of a pipe that the signal writes a byte into.
struct WakeSignal::State {
    int fds[2];
};

WakeSignal::WakeSignal() : state_(std::make_unique<State>()) {
    // Non-blocking, so Signal cannot hang on a full pipe; a full pipe already wakes the reader.
    if (::pipe2(state_->fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
}

WakeSignal::~WakeSignal() {
    ::close(state_->fds[0]);
    ::close(state_->fds[1]);
}

void WakeSignal::Signal() {
    const char byte = 1;
    ssize_t n;
    do {
        // Read polls for this byte but never takes it out, so the pipe stays readable and later
        // waits end too.
        n = ::write(state_->fds[1], &byte, 1);
    } while (n < 0 && errno == EINTR);
}

struct Input::State {
    int fd;
    int wakeFd;
};

// Only the descriptor's number is copied, so the WakeSignal must outlive this Input.
Input::Input(int fd, const WakeSignal& wake) : state_(std::make_unique<State>(State{fd, wake.state().fds[0]})) {}

Input::~Input() = default;

Input::Fill Input::Read(char* buffer, std::size_t capacity, std::size_t& size, int& error,
                        const std::function<void(bool)>& waiting) {
    for (;;) {
        pollfd ready[2] = {{state_->fd, POLLIN, 0}, {state_->wakeFd, POLLIN, 0}};
        // A look without waiting first, so that the callback is called only when the read would
        // really block.
        int r = ::poll(ready, 2, 0);
        if (r == 0) {
            if (waiting) waiting(true);
            do {
                r = ::poll(ready, 2, -1);
            } while (r < 0 && errno == EINTR);
            if (waiting) waiting(false);
        }
        if (r < 0 && errno != EINTR) {
            error = errno;
            return Fill::Error;
        }
        // Tested before the input, which makes the wake-up win. After an interrupted poll revents
        // is still 0, and the next line starts over.
        if (ready[1].revents != 0) return Fill::Woken;
        if (r <= 0) continue;
        ssize_t n = ::read(state_->fd, buffer, capacity);
        if (n > 0) {
            size = static_cast<std::size_t>(n);
            return Fill::Data;
        }
        if (n == 0) return Fill::End;
        // Readiness can be gone by the time of the read; poll again rather than report an error.
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        error = errno;
        return Fill::Error;
    }
}

}  // namespace simps::cli::system
