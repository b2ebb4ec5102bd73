#include "cli/Batch.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <new>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/Answer.h"
#include "cli/Io.h"
#include "engine/CoreBudget.h"
#include "engine/Cpus.h"
#include "numeric/Errors.h"
#include "numeric/Fpu.h"

namespace simps::cli {

namespace {

// Input text and answers held at once, beyond a single line that is larger.
constexpr std::size_t kWindowBytes = std::size_t{8} << 20;

// One input line on its way to the output.
struct Pending {
    std::string line;  // freed once its answer is done
    bool tooLong = false;
    bool done = false;
    std::string answer;
    bool failed = false;  // the answer reports an error
};

// The main thread reads lines into a bounded window; job threads take them in
// order and calculate; the writer thread writes the window's finished head.
// Threads are woken only when there is something worth doing: the writer when
// its output must go out now (the reader waits for input, the input has ended,
// standard output is a terminal) or when half the window is done; the reader
// when the writer has made room.
class Pipeline {
public:
    explicit Pipeline(const BatchOptions& options)
        : options_(options),
          maxLines_(32 * static_cast<std::size_t>(options.jobs)),
          terminal_(system::IsTerminal(STDOUT_FILENO)) {}

    int Run();

private:
    void Read();
    void Work();
    void Write();
    Reply Answer(const Pending& item, const std::stop_token& stop) const;

    // Under mutex_.
    bool FlushDue() const { return readerWaiting_ || inputEnded_ || terminal_; }
    bool HasRoom(std::size_t size) const {
        return window_.empty() || (window_.size() < maxLines_ && bytes_ + size <= kWindowBytes);
    }
    bool WriterHasWork() const {
        if (window_.empty()) return inputEnded_ || (unflushed_ && FlushDue());
        if (!window_.front().done) return unflushed_ && FlushDue();
        return FlushDue() || 2 * done_ >= maxLines_ || (spaceWanted_ && 2 * done_ >= window_.size());
    }

    const BatchOptions options_;
    const std::size_t maxLines_;
    const bool terminal_;

    std::mutex mutex_;
    std::condition_variable_any space_;     // the reader waits for room in the window
    std::condition_variable_any work_;      // jobs wait for a line to calculate
    std::condition_variable_any finished_;  // the writer waits for WriterHasWork
    std::deque<Pending> window_;
    std::size_t taken_ = 0;  // lines at the window's head that a job has taken
    std::size_t done_ = 0;   // lines in the window whose answer is done
    std::size_t bytes_ = 0;  // text held in the window
    int idleJobs_ = 0;
    bool inputEnded_ = false;
    bool readerWaiting_ = false;  // the reader waits for input
    bool spaceWanted_ = false;    // the reader waits for room
    bool unflushed_ = false;      // the writer holds output not yet written out
    bool anyFailed_ = false;      // some line was answered with an error
    int readError_ = 0;

    std::stop_source stop_;  // requested when the output fails: everything ends
    Wakeup wakeup_;
    Output out_{STDOUT_FILENO};
};

int Pipeline::Run() {
    std::stop_callback wake(stop_.get_token(), [this] { wakeup_.Signal(); });
    {
        std::vector<std::jthread> threads;
        try {
            threads.reserve(static_cast<std::size_t>(options_.jobs) + 1);
            threads.emplace_back([this] { Write(); });
            for (int i = 0; i < options_.jobs; ++i) threads.emplace_back([this] { Work(); });
            Read();
        } catch (...) {
            stop_.request_stop();  // so that the threads end and can be joined
            throw;
        }
    }
    const bool written = out_.Close();
    if (readError_ != 0) ReportSystemError("cannot read standard input", readError_);
    if (!written) ReportSystemError("cannot write standard output", out_.error());
    return readError_ == 0 && written && !anyFailed_ ? 0 : 1;
}

void Pipeline::Read() {
    LineReader reader(STDIN_FILENO, wakeup_, [this](bool waiting) {
        bool wake;
        {
            std::lock_guard lock(mutex_);
            readerWaiting_ = waiting;
            wake = WriterHasWork();
        }
        if (wake) finished_.notify_one();
    });
    const std::stop_token stop = stop_.get_token();
    for (;;) {
        Pending item;
        const LineReader::Result result = reader.Next(item.line);
        if (result != LineReader::Result::Line && result != LineReader::Result::TooLong) {
            if (result == LineReader::Result::Error) readError_ = reader.error();
            break;
        }
        item.tooLong = result == LineReader::Result::TooLong;
        const std::size_t size = item.line.size();
        bool wake;
        {
            std::unique_lock lock(mutex_);
            if (!HasRoom(size)) {
                spaceWanted_ = true;
                if (WriterHasWork()) finished_.notify_one();
                space_.wait(lock, stop, [&] { return HasRoom(size); });
                spaceWanted_ = false;
                if (stop.stop_requested()) return;
            }
            bytes_ += size;
            window_.push_back(std::move(item));
            wake = idleJobs_ > 0;
        }
        if (wake) work_.notify_one();
    }
    {
        std::lock_guard lock(mutex_);
        inputEnded_ = true;
    }
    work_.notify_all();
    finished_.notify_one();
}

Reply Pipeline::Answer(const Pending& item, const std::stop_token& stop) const {
    try {
        if (item.tooLong) return TooLongAnswer();
        return BatchAnswer(item.line, options_.verbose, options_.exact, stop, options_.cancelBeyond);
    } catch (const std::bad_alloc&) {
        return {"error: " + Sentence(OutOfMemoryError().Message()) + "\n", true};
    }
}

void Pipeline::Work() {
    ResetFpu();
    // A calculation under way when the output fails is abandoned.
    const std::stop_token stop = stop_.get_token();
    for (;;) {
        Pending* item;
        {
            std::unique_lock lock(mutex_);
            ++idleJobs_;
            work_.wait(lock, stop, [this] { return taken_ < window_.size() || inputEnded_; });
            --idleJobs_;
            if (stop.stop_requested() || taken_ == window_.size()) return;
            item = &window_[taken_++];  // stays put: the writer removes only finished lines
        }
        Reply answer;
        {
            CoreLease lease(1);
            answer = Answer(*item, stop);
        }
        bool wake;
        {
            std::lock_guard lock(mutex_);
            bytes_ = bytes_ - item->line.size() + answer.text.size();
            std::string().swap(item->line);
            item->answer = std::move(answer.text);
            item->failed = answer.failed;
            item->done = true;
            ++done_;
            wake = WriterHasWork();
        }
        if (wake) finished_.notify_one();
    }
}

void Pipeline::Write() {
    const std::stop_token stop = stop_.get_token();
    std::unique_lock lock(mutex_);
    for (;;) {
        finished_.wait(lock, stop, [this] { return WriterHasWork(); });
        if (stop.stop_requested()) return;
        std::string text;
        while (!window_.empty() && window_.front().done) {
            text += window_.front().answer;
            bytes_ -= window_.front().answer.size();
            anyFailed_ = anyFailed_ || window_.front().failed;
            window_.pop_front();
            --taken_;
            --done_;
        }
        const bool flush = FlushDue();
        const bool end = inputEnded_ && window_.empty();
        const bool room = spaceWanted_ && !text.empty();
        lock.unlock();
        if (room) space_.notify_one();
        out_.Append(text);
        if (flush) out_.Flush();
        if (out_.failed()) {
            stop_.request_stop();
            return;
        }
        if (end) return;  // Run flushes and closes
        lock.lock();
        unflushed_ = out_.pending();
    }
}

}  // namespace

int DefaultJobs() {
    return std::min(UsableCpus(), kMaxJobs);
}

int RunBatch(const BatchOptions& options) {
    try {
        Pipeline pipeline(options);
        return pipeline.Run();
    } catch (const std::system_error& e) {
        ReportSystemError("cannot start the jobs", e.code().value());
    } catch (const std::bad_alloc&) {
        ReportSystemError("cannot read standard input", ENOMEM);
    }
    return 1;
}

}  // namespace simps::cli
