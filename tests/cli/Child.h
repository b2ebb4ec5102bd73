#pragma once
// simps-cli as a child process whose standard streams the test chooses: a pipe
// the test talks through, a file such as /dev/full or a directory, or closed.
// A watchdog kills a child that outlives a generous limit, so a test that
// would hang on a fault ends and fails instead.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include "support/WindowsProcess.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;
#endif

namespace simps::test {

// What the child needs of the system: start it with its streams arranged, read
// and write the test's ends of its pipes, wait for it, end it.
namespace child_system {

#if defined(_WIN32)
using Process = HANDLE;
using End = HANDLE;  // the test's end of a pipe
constexpr End kNoEnd = nullptr;
#else
using Process = pid_t;
using End = int;
constexpr End kNoEnd = -1;
#endif

}  // namespace child_system

class Child {
public:
    // How a standard stream of the child is set up.
    struct Stream {
        enum Kind { Pipe, Path, Closed } kind = Pipe;
        std::string path;
    };
    static Stream Piped() { return {}; }
    static Stream File(std::string path) { return {Stream::Path, std::move(path)}; }
    static Stream Closed() { return {Stream::Closed, {}}; }

    static constexpr std::chrono::seconds kWatchdog{120};

    // Standard error is always a pipe; "LC_ALL=C" is added to the environment.
    Child(std::vector<std::string> argv, Stream in, Stream out) {
        spawned_ = Start(argv, in, out);
        if (spawned_) watchdog_ = std::thread([this] { Watch(); });
    }

    ~Child() {
        CloseInput();
        Wait();
        for (child_system::End end : {out_, err_}) CloseEnd(end);
    }

    bool spawned() const { return spawned_; }
    // True when the watchdog had to kill the child.
    bool killed() const { return killed_; }

    // Writes `text` to the child's standard input pipe; false when it could not.
    bool Write(const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            const long n = WriteSome(in_, text.data() + done, text.size() - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    void CloseInput() {
        CloseEnd(in_);
        in_ = child_system::kNoEnd;
    }

    // The next line from the child's standard output pipe, with its line feed;
    // what is there when the output ends without one.
    std::string ReadLine() {
        for (;;) {
            if (auto feed = pending_.find('\n'); feed != std::string::npos) {
                std::string line = pending_.substr(0, feed + 1);
                pending_.erase(0, feed + 1);
                return line;
            }
            char buf[4096];
            const long n = ReadSome(out_, buf, sizeof buf);
            if (n <= 0) return std::exchange(pending_, {});
            pending_.append(buf, static_cast<std::size_t>(n));
        }
    }

    // Everything left on the child's standard output pipe.
    std::string ReadAll() {
        std::string all = std::exchange(pending_, {});
        ReadRest(out_, all);
        return all;
    }

    // Closes the input, waits for the child to end and collects its standard
    // error. Returns the exit code, or -1 when it did not exit normally.
    int Wait() {
        if (!spawned_ || waited_) return exitCode_;
        CloseInput();
        ReadRest(err_, err_text_);
        exitCode_ = WaitForExit();
        {
            std::lock_guard lock(mutex_);
            waited_ = true;
        }
        ended_.notify_all();
        watchdog_.join();
        return exitCode_;
    }

    const std::string& err() const { return err_text_; }

    // True while the child has not ended (nor been waited for).
    bool Running() const { return spawned_ && !waited_ && StillRunning(); }

    // Ends the child now and waits for it.
    void Kill() {
        if (spawned_ && !waited_) KillProcess();
        Wait();
    }

private:
    static void ReadRest(child_system::End end, std::string& into) {
        if (end == child_system::kNoEnd) return;
        char buf[65536];
        for (long n; (n = ReadSome(end, buf, sizeof buf)) > 0;) into.append(buf, static_cast<std::size_t>(n));
    }

    void Watch() {
        std::unique_lock lock(mutex_);
        if (!ended_.wait_for(lock, kWatchdog, [this] { return waited_; })) {
            killed_ = true;
            KillProcess();
        }
    }

#if defined(_WIN32)
    // The child's handle for `s` (nullptr: closed); for a pipe, the test's end into `mine`.
    static HANDLE Arrange(const Stream& s, bool input, HANDLE& mine) {
        switch (s.kind) {
            case Stream::Pipe: {
                HANDLE read = nullptr, write = nullptr;
                if (!::CreatePipe(&read, &write, windows::Inheritable(), 0)) return nullptr;
                mine = input ? write : read;
                ::SetHandleInformation(mine, HANDLE_FLAG_INHERIT, 0);
                return input ? read : write;
            }
            case Stream::Path: {
                const HANDLE file = ::CreateFileW(windows::Wide(s.path).c_str(), input ? GENERIC_READ : GENERIC_WRITE,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, windows::Inheritable(),
                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                return file == INVALID_HANDLE_VALUE ? nullptr : file;
            }
            case Stream::Closed:
                return nullptr;
        }
        return nullptr;
    }

    bool Start(const std::vector<std::string>& argv, const Stream& in, const Stream& out) {
        std::lock_guard lock(windows::SpawnMutex());
        HANDLE childIn = Arrange(in, true, in_);
        HANDLE childOut = Arrange(out, false, out_);
        HANDLE childErr = Arrange(Piped(), false, err_);
        process_ = windows::Spawn(argv, {"LC_ALL=C"}, childIn, childOut, childErr);
        return process_ != nullptr;
    }

    static long WriteSome(HANDLE end, const char* data, std::size_t size) {
        DWORD n = 0;
        if (end == nullptr || !::WriteFile(end, data, static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20)), &n,
                                           nullptr))
            return -1;
        return static_cast<long>(n);
    }

    static long ReadSome(HANDLE end, char* buf, std::size_t size) {
        DWORD n = 0;
        if (end == nullptr || !::ReadFile(end, buf, static_cast<DWORD>(size), &n, nullptr)) return -1;
        return static_cast<long>(n);
    }

    static void CloseEnd(HANDLE end) {
        if (end != nullptr) ::CloseHandle(end);
    }

    int WaitForExit() {
        const int code = windows::ExitCode(process_);
        return killed_ ? -1 : code;
    }

    bool StillRunning() const { return ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

    void KillProcess() { ::TerminateProcess(process_, 255); }
#else
    static void Arrange(posix_spawn_file_actions_t& actions, int fd, const Stream& s, int (&p)[2], int flags) {
        switch (s.kind) {
            case Stream::Pipe:
                if (::pipe2(p, O_CLOEXEC) != 0) return;
                posix_spawn_file_actions_adddup2(&actions, fd == 0 ? p[0] : p[1], fd);
                break;
            case Stream::Path:
                posix_spawn_file_actions_addopen(&actions, fd, s.path.c_str(), flags, 0);
                break;
            case Stream::Closed:
                posix_spawn_file_actions_addclose(&actions, fd);
                break;
        }
    }

    bool Start(std::vector<std::string>& argv, const Stream& in, const Stream& out) {
        ::signal(SIGPIPE, SIG_IGN);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
        Arrange(actions, 0, in, inPipe, O_RDONLY);
        Arrange(actions, 1, out, outPipe, O_WRONLY);
        Arrange(actions, 2, Piped(), errPipe, O_WRONLY);

        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("LC_ALL=", 0) != 0) environment.emplace_back(*e);
        environment.emplace_back("LC_ALL=C");
        std::vector<char*> envp, args;
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        const bool spawned = ::posix_spawn(&process_, args[0], &actions, nullptr, args.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        for (int* p : {inPipe, outPipe, errPipe}) {
            // Keep the parent's ends: the write end of stdin, the read ends of the others.
            const int childEnd = p == inPipe ? 0 : 1;
            if (p[childEnd] >= 0) ::close(p[childEnd]);
        }
        in_ = inPipe[1];
        out_ = outPipe[0];
        err_ = errPipe[0];
        return spawned;
    }

    static long WriteSome(int end, const char* data, std::size_t size) {
        for (;;) {
            const ssize_t n = ::write(end, data, size);
            if (n < 0 && errno == EINTR) continue;
            return static_cast<long>(n);
        }
    }

    static long ReadSome(int end, char* buf, std::size_t size) {
        for (;;) {
            const ssize_t n = ::read(end, buf, size);
            if (n < 0 && errno == EINTR) continue;
            return static_cast<long>(n);
        }
    }

    static void CloseEnd(int end) {
        if (end >= 0) ::close(end);
    }

    int WaitForExit() {
        int status = 0;
        while (::waitpid(process_, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool StillRunning() const {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(process_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    }

    void KillProcess() { ::kill(process_, SIGKILL); }
#endif

    child_system::Process process_{};
    bool spawned_ = false;
    child_system::End in_ = child_system::kNoEnd, out_ = child_system::kNoEnd, err_ = child_system::kNoEnd;
    std::string pending_, err_text_;
    int exitCode_ = -1;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool waited_ = false;
    std::atomic<bool> killed_{false};
    std::thread watchdog_;
};

}  // namespace simps::test
