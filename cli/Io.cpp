#include "cli/Io.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace simps::cli {

namespace {

bool g_startedClosed[3] = {false, false, false};

// Writes all of `data` to `fd`; the errno of the first failure, or 0.
int WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, -1);
                continue;
            }
            return errno;
        }
        if (n == 0) return EIO;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

void GuardStandardDescriptors() {
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        g_startedClosed[fd] = true;
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

bool StartedClosed(int fd) { return fd >= 0 && fd < 3 && g_startedClosed[fd]; }

void WriteStandardError(std::string_view text) {
    if (!StartedClosed(2)) WriteAll(2, text.data(), text.size());
}

void ReportMessage(std::string_view message) {
    std::string text = "simps-cli: ";
    text.append(message).append("\n");
    WriteStandardError(text);
}

void ReportSystemError(std::string_view what, int error) {
    ReportMessage(std::string(what) + ": " + std::strerror(error));
}

Output::Output(int fd) : fd_(fd), startedClosed_(StartedClosed(fd)) {}

void Output::Append(std::string_view text) {
    if (failed()) return;
    buffer_.append(text);
    if (buffer_.size() >= kCapacity) WriteOut();
}

bool Output::Flush() {
    if (!failed() && pending()) WriteOut();
    return !failed();
}

bool Output::Close() {
    Flush();
    if (fd_ < 0) return !failed();
    const int fd = fd_;
    fd_ = -1;
    if (startedClosed_) {
        ::close(fd);
        return !failed();
    }
    // After close the descriptor is gone even when it reports an error
    // (EINTR included), so it is never retried.
    if (::close(fd) != 0 && !failed()) error_ = errno;
    return !failed();
}

void Output::WriteOut() {
    error_ = startedClosed_ ? EBADF : WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    if (failed()) buffer_.shrink_to_fit();
}

Wakeup::Wakeup() {
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
}

Wakeup::~Wakeup() {
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void Wakeup::Signal() {
    const char byte = 1;
    ssize_t n;
    do {
        n = ::write(fds_[1], &byte, 1);
    } while (n < 0 && errno == EINTR);
}

LineReader::LineReader(int fd, const Wakeup& wakeup, std::function<void(bool)> waiting)
    : fd_(fd), wakeFd_(wakeup.fd()), waiting_(std::move(waiting)), buffer_(std::size_t{1} << 16) {
    if (StartedClosed(fd)) error_ = EBADF;
}

LineReader::Result LineReader::Next(std::string& line) {
    line.clear();
    bool any = false;
    bool tooLong = false;
    for (;;) {
        if (pos_ == end_) {
            switch (Read()) {
                case Fill::Data:
                    break;
                case Fill::End:
                    if (!any) return Result::End;
                    return tooLong ? Result::TooLong : Result::Line;
                case Fill::Error:
                    line.clear();
                    return Result::Error;
                case Fill::Woken:
                    return Result::Woken;
            }
        }
        any = true;
        const char* start = buffer_.data() + pos_;
        const auto* feed = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
        const std::size_t n = feed != nullptr ? static_cast<std::size_t>(feed - start) : end_ - pos_;
        if (!tooLong) {
            if (line.size() + n > kMaxLine) {
                tooLong = true;
                std::string().swap(line);
            } else {
                line.append(start, n);
            }
        }
        pos_ += n;
        if (feed != nullptr) {
            ++pos_;
            return tooLong ? Result::TooLong : Result::Line;
        }
    }
}

LineReader::Fill LineReader::Read() {
    if (error_ != 0) return Fill::Error;
    for (;;) {
        pollfd ready[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        int r = ::poll(ready, 2, 0);
        if (r == 0) {
            if (waiting_) waiting_(true);
            do {
                r = ::poll(ready, 2, -1);
            } while (r < 0 && errno == EINTR);
            if (waiting_) waiting_(false);
        }
        if (r < 0 && errno != EINTR) {
            error_ = errno;
            return Fill::Error;
        }
        if (ready[1].revents != 0) return Fill::Woken;
        if (r <= 0) continue;
        ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n > 0) {
            pos_ = 0;
            end_ = static_cast<std::size_t>(n);
            return Fill::Data;
        }
        if (n == 0) return Fill::End;
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        error_ = errno;
        return Fill::Error;
    }
}

}  // namespace simps::cli
