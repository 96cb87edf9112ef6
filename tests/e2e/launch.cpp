// SPDX-License-Identifier: MIT
// e2e_launch FD [NAME=value...] -- PROGRAM [ARGUMENT...]
//
// Runs PROGRAM with the settings added to its environment, and reports its
// peak resident memory. The harness starts every program of a run through
// this launcher.
//
// Why a separate process: a forked child's peak memory includes the pages it
// inherited at the fork. Forked from a test process, that is many megabytes.
// Forked from this small process, PROGRAM's peak is its own.
//
// The settings apply to PROGRAM only. This process is already running when
// it reads them, so a library they preload is not loaded here. PROGRAM keeps
// this process's standard input, output and error. When PROGRAM has ended,
// its peak in kB is written to FD as decimal text, and this process ends the
// same way PROGRAM did: with the same exit status, or by the same signal.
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

// Ends this process the way a child with this wait status ended: by the
// same signal, without a core dump, or with the same exit status.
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

// Returns the peak resident memory in kB. Linux and the BSDs give ru_maxrss
// in kB, macOS in bytes.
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
