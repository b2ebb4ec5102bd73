/*
 * Starts a child with its three standard streams on pipes, feeds the input while draining both
 * outputs, then collects the exit code. Feeding and draining must overlap, because a pipe holds a
 * limited amount and either process could otherwise block on a full one. The Windows branch uses
 * two helper threads for this, the other branch a single poll loop.
 */
#pragma once
// Runs a program as a child process with the given standard input; collects
// its standard output, standard error and exit code.

#include <string>
#include <vector>

namespace simps::test {

struct ProcessResult {
    // Also stays -1, with both strings empty, when the pipes or the process could not be created.
    int exitCode = -1;  // -1 when the child did not exit normally
    std::string out, err;
};

}  // namespace simps::test

#if defined(_WIN32)
#include <thread>

#include "support/WindowsProcess.h"

namespace simps::test {

// `env` entries ("NAME=value") are added to (and override) the test's environment.
inline ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = {},
                                const std::vector<std::string>& env = {}) {
    ProcessResult result;
    HANDLE in[2], out[2], err[2];  // read end, write end
    HANDLE process;
    {
        // Held from pipe creation through the spawn, so that no other spawn under this mutex
        // happens while the parent's pipe ends are still inheritable.
        std::lock_guard lock(windows::SpawnMutex());
        if (!::CreatePipe(&in[0], &in[1], windows::Inheritable(), 0)) return result;
        if (!::CreatePipe(&out[0], &out[1], windows::Inheritable(), 0)) return result;
        if (!::CreatePipe(&err[0], &err[1], windows::Inheritable(), 0)) return result;
        // A child that inherited the write end of its own input would never see that input end.
        for (HANDLE mine : {in[1], out[0], err[0]}) ::SetHandleInformation(mine, HANDLE_FLAG_INHERIT, 0);
        process = windows::Spawn(argv, env, in[0], out[1], err[1]);
    }
    if (process == nullptr) {
        for (HANDLE h : {in[1], out[0], err[0]}) ::CloseHandle(h);
        return result;
    }
    std::thread feeder([&] {
        windows::WriteAll(in[1], input);
        ::CloseHandle(in[1]);
    });
    std::thread errors([&] { windows::ReadRest(err[0], result.err); });
    windows::ReadRest(out[0], result.out);
    // Both threads use locals of this function, and `errors` fills result.err, so they must finish
    // before the handles are closed and the result is returned.
    feeder.join();
    errors.join();
    ::CloseHandle(out[0]);
    ::CloseHandle(err[0]);
    result.exitCode = windows::ExitCode(process);
    ::CloseHandle(process);
    return result;
}

}  // namespace simps::test
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace simps::test {

// `env` entries ("NAME=value") are added to (and override) the test's environment.
inline ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = {},
                                const std::vector<std::string>& env = {}) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // Runs after the dup2 actions, once descriptors 0 to 2 are in place. A leftover in[1] in the
    // child would keep its input from ever ending.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);

    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        bool overridden = false;
        // The comparison includes the '=', so "PATH=x" replaces PATH but leaves PATHEXT alone.
        // Each `env` entry must therefore contain one.
        for (const auto& mine : env)
            overridden |= entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
        if (!overridden) environment.push_back(entry);
    }
    for (const auto& mine : env) environment.push_back(mine);
    std::vector<char*> envp, args;
    // These pointers refer into the strings of `environment`, which must not change until the
    // spawn is done.
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (auto& a : argvCopy) args.push_back(a.data());
    args.push_back(nullptr);

    pid_t pid;
    // Takes args[0] as a path, without searching PATH, so `argv` must not be empty. The error
    // comes back as the return value.
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end of the output pipes open, reading them would never reach
    // end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    ProcessResult result;
    if (rc != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return result;
    }
    // Makes a write to a child that has closed its input return an error instead of killing the
    // test process.
    signal(SIGPIPE, SIG_IGN);
    // A blocking write of a large input would stop the loop from draining the outputs.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    std::size_t written = 0;
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    bool outOpen = true, errOpen = true;
    char buf[65536];
    while (outOpen || errOpen) {
        // A closed output has descriptor -1 here, which poll ignores.
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        int nfds = in[1] >= 0 ? 3 : 2;
        if (poll(fds, static_cast<nfds_t>(nfds), -1) < 0 && errno != EINTR) break;
        if (nfds == 3 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(in[1], input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            // An error also ends the feeding, and the rest of the input is dropped.
            if (n < 0 || written == input.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
        for (int i = 0; i < 2; ++i) {
            // End of file may arrive as POLLHUP without POLLIN; the read then returns 0 and closes
            // this side.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
            } else {
                (i == 0 ? outOpen : errOpen) = false;
                close(fds[i].fd);
                (i == 0 ? out[0] : err[0]) = -1;
            }
        }
        if (!outOpen) fds[0].fd = -1;
    }
    // The child can close both outputs with input still pending; closing the pipe lets it see the
    // end before waitpid blocks on it.
    if (in[1] >= 0) close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace simps::test
#endif
