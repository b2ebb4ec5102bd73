#pragma once
// simps-cli as a child process whose standard streams the test chooses: a pipe
// the test talks through, a file such as /dev/full or a directory, or closed.
// A watchdog kills a child that outlives a generous limit, so a test that
// would hang on a fault ends and fails instead.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace simps::test {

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
        spawned_ = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        for (int* p : {inPipe, outPipe, errPipe}) {
            // Keep the parent's ends: the write end of stdin, the read ends of the others.
            const int childEnd = p == inPipe ? 0 : 1;
            if (p[childEnd] >= 0) ::close(p[childEnd]);
        }
        in_ = inPipe[1];
        out_ = outPipe[0];
        err_ = errPipe[0];
        if (spawned_) watchdog_ = std::thread([this] { Watch(); });
    }

    ~Child() {
        CloseInput();
        Wait();
        for (int fd : {out_, err_})
            if (fd >= 0) ::close(fd);
    }

    bool spawned() const { return spawned_; }
    // True when the watchdog had to kill the child.
    bool killed() const { return killed_; }

    // Writes `text` to the child's standard input pipe; false when it could not.
    bool Write(const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::write(in_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    void CloseInput() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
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
            ssize_t n = ::read(out_, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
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
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    bool Running() const {
        if (!spawned_ || waited_) return false;
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }

    // Ends the child now (SIGKILL) and waits for it.
    void Kill() {
        if (spawned_ && !waited_) ::kill(pid_, SIGKILL);
        Wait();
    }

private:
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

    static void ReadRest(int fd, std::string& into) {
        if (fd < 0) return;
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            into.append(buf, static_cast<std::size_t>(n));
        }
    }

    void Watch() {
        std::unique_lock lock(mutex_);
        if (!ended_.wait_for(lock, kWatchdog, [this] { return waited_; })) {
            killed_ = true;
            ::kill(pid_, SIGKILL);
        }
    }

    pid_t pid_ = -1;
    bool spawned_ = false;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string pending_, err_text_;
    int exitCode_ = -1;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool waited_ = false;
    std::atomic<bool> killed_{false};
    std::thread watchdog_;
};

}  // namespace simps::test
