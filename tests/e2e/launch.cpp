// SPDX-License-Identifier: MIT
// e2e_launch FD [NAME=value...] -- PROGRAM [ARGUMENT...]: runs PROGRAM
// with the settings added to its environment and reports its peak resident
// memory. The settings are PROGRAM's alone: a library preloaded for it is
// not loaded here. A forked child's peak counts the pages it was forked
// with, which from a test process are many megabytes; PROGRAM is forked
// from this small process instead, so its peak is its own. PROGRAM keeps
// standard input, output and error. Once it has ended, FD receives its peak
// in kB as decimal text, and this process ends as PROGRAM did: the same exit
// status, or the same signal.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int LAUNCH_FAILED = 126;

[[noreturn]] void end_as(int status)
{
    if (WIFSIGNALED(status)) {
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        std::signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : LAUNCH_FAILED);
}

// Linux and the BSDs count ru_maxrss in kB, macOS in bytes.
long peak_kb(const rusage& usage)
{
#ifdef __APPLE__
    return usage.ru_maxrss / 1024;
#else
    return usage.ru_maxrss;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return LAUNCH_FAILED;
    int report = std::atoi(argv[1]);
    int first = 2;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first)
        putenv(argv[first]);
    if (++first >= argc)
        return LAUNCH_FAILED;
    if (fcntl(report, F_SETFD, FD_CLOEXEC) != 0)
        return LAUNCH_FAILED;
    pid_t child = fork();
    if (child < 0)
        return LAUNCH_FAILED;
    if (child == 0) {
        execv(argv[first], argv + first);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR)
            return LAUNCH_FAILED;
    dprintf(report, "%ld\n", peak_kb(usage));
    close(report);
    end_as(status);
}
