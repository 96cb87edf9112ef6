// SPDX-License-Identifier: MIT
// What this system lets the harness see of the programs it runs, found out
// once, at the first use: where a stronger way is missing, the harness takes
// a weaker one that every POSIX system offers.
#pragma once

struct SystemChecks {
    // A program's end seen as a descriptor (Linux's pidfd_open, 5.3 on).
    // Otherwise the launcher's report pipe shows it for a whole run, and a
    // thread waiting in waitid for a session.
    bool process_descriptors = false;
    // The call a sleeping process waits in (/proc/PID/syscall), and the
    // memory its arguments point to (process_vm_readv). Otherwise a session
    // infers the wait from its streams: all typed input taken and all the
    // output shown before the wait arrived; or, for room to write, an output
    // pipe with no room.
    bool sleeping_calls = false;
    // A pipe's capacity can be set (Linux's F_SETPIPE_SZ). Otherwise the
    // next chunk of a chunked pipe waits, in steps of a millisecond, until
    // the pipe is empty, and a session's output pipe keeps the system's size.
    bool pipe_sizes = false;
};

const SystemChecks& system_checks();
