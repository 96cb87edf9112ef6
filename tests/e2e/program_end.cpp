// SPDX-License-Identifier: MIT
#include "program_end.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "harness_config.h"
#include "system_checks.h"

#if HARNESS_HAS_PIDFD_OPEN
#include <sys/syscall.h>
#endif

namespace harness {

namespace {

// Returns a pidfd for pid, or -1 where the system has none.
int pidfd_of(pid_t pid)
{
#if HARNESS_HAS_PIDFD_OPEN
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

} // namespace

bool process_descriptors_work()
{
    // This process surely exists, so a failure here tells about the system, not about the process
    // id.
    Fd probe(pidfd_of(getpid()));
    return probe.get() >= 0;
}

ProgramEnd::ProgramEnd(pid_t child, int report)
{
    if (system_checks().process_descriptors) {
        owned_.reset(pidfd_of(child));
        if (owned_.get() < 0)
            fail("pidfd_open");
        descriptor_ = owned_.get();
        return;
    }
    if (report >= 0) {
        // Kept out of owned_: report stays the caller's, who must keep it open while the
        // descriptor is in use.
        descriptor_ = report;
        return;
    }
    Fd closed_at_end;
    make_pipe(owned_, closed_at_end);
    descriptor_ = owned_.get();
    waiter_ = std::thread([child, end = closed_at_end.release()] {
        siginfo_t info{};
        // WNOWAIT leaves the child unreaped, so its status can still be collected afterwards. Only
        // EINTR repeats the wait; any other failure also leads to the close, which wakes the
        // reader.
        while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0 &&
               errno == EINTR) {
        }
        close(end);
    });
}

ProgramEnd::~ProgramEnd()
{
    // Destroying a joinable std::thread would terminate the program. Only the pipe fallback starts
    // one.
    if (waiter_.joinable())
        waiter_.join();
}

} // namespace harness
