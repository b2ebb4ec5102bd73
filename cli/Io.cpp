/*
 * Carries bytes between the standard descriptors and the program, through a write buffer in Output
 * and a read buffer in LineReader. GuardStandardDescriptors records which descriptors started
 * closed, and both constructors consult that record, so it must run before either object is built.
 * Each object keeps its error as an errno value, and once one is set it stops using the descriptor
 * for further reads or writes.
 */
#include "cli/Io.h"

#include <cerrno>
#include <cstring>

namespace simps::cli {

namespace {

bool g_startedClosed[3] = {false, false, false};

}  // namespace

void GuardStandardDescriptors() {
    for (int fd = 0; fd < 3; ++fd) g_startedClosed[fd] = !system::PrepareStandard(fd);
}

bool StartedClosed(int fd) { return fd >= 0 && fd < 3 && g_startedClosed[fd]; }

void WriteStandardError(std::string_view text) {
    if (!StartedClosed(2)) system::WriteAll(2, text.data(), text.size());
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
    // The size is tested after appending, so the buffer can pass kCapacity by the length of the
    // last text.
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
    // Forgotten before the close, so a second Close() cannot close a descriptor number that has
    // since been given to another file.
    fd_ = -1;
    const int error = system::Close(fd);
    if (startedClosed_) return !failed();
    // After close the descriptor is gone even when it reports an error
    // (EINTR included), so it is never retried.
    if (error != 0 && !failed()) error_ = error;
    return !failed();
}

void Output::WriteOut() {
    // Without the EBADF case, text for a stream that started closed would vanish into the null
    // device and count as written.
    error_ = startedClosed_ ? EBADF : system::WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    if (failed()) buffer_.shrink_to_fit();
}

LineReader::LineReader(int fd, const Wakeup& wakeup, std::function<void(bool)> waiting)
    : input_(fd, wakeup), waiting_(std::move(waiting)), buffer_(std::size_t{1} << 16) {
    if (StartedClosed(fd)) error_ = EBADF;
}

LineReader::Result LineReader::Next(std::string& line) {
    line.clear();
    bool any = false;
    bool tooLong = false;
    for (;;) {
        if (pos_ == end_) {
            switch (Read()) {
                case system::Input::Fill::Data:
                    break;
                case system::Input::Fill::End:
                    if (!any) return Result::End;
                    return tooLong ? Result::TooLong : Result::Line;
                case system::Input::Fill::Error:
                    line.clear();
                    return Result::Error;
                case system::Input::Fill::Woken:
                    return Result::Woken;
            }
        }
        // Any byte counts, even a lone line feed. So "a" and "a\n" both give one line and then
        // End, with no empty line in between.
        any = true;
        const char* start = buffer_.data() + pos_;
        const auto* feed = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
        const std::size_t n = feed != nullptr ? static_cast<std::size_t>(feed - start) : end_ - pos_;
        if (!tooLong) {
            // A line of exactly kMaxLine bytes is still accepted.
            if (line.size() + n > kMaxLine) {
                tooLong = true;
                // The swap releases the memory, which clear() could keep. The loop then only looks
                // for the line feed that ends the skipped line.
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

system::Input::Fill LineReader::Read() {
    if (error_ != 0) return system::Input::Fill::Error;
    std::size_t size = 0;
    const system::Input::Fill fill = input_.Read(buffer_.data(), buffer_.size(), size, error_, waiting_);
    if (fill == system::Input::Fill::Data) {
        pos_ = 0;
        end_ = size;
    }
    return fill;
}

}  // namespace simps::cli
