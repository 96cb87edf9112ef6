// SPDX-License-Identifier: MIT
// Which optional system facilities the harness can use, found out once at
// first use. Where one is missing, the harness falls back to a weaker way
// that every POSIX system offers.
#pragma once

struct SystemChecks {
    // A program's end can be seen as a descriptor (Linux's pidfd_open, 5.3
    // and later). Otherwise a whole run watches the launcher's report pipe,
    // and a session a thread that waits in waitid.
    bool process_descriptors = false;
    // The call a sleeping process waits in can be seen (/proc/PID/syscall),
    // and so can the memory its arguments point to (process_vm_readv).
    // Otherwise a session infers a wait for input from its streams: all
    // typed input taken, and all output expected before the wait arrived.
    // A wait for room to write is inferred from an output pipe with no room.
    bool sleeping_calls = false;
    // A pipe's capacity can be set (Linux's F_SETPIPE_SZ). Otherwise a
    // chunked pipe checks every millisecond whether it is empty before it
    // writes the next chunk, and a session's output pipe keeps the system's
    // default size.
    bool pipe_sizes = false;
};

// Returns what this system offers. The checks run on the first call.
const SystemChecks& system_checks();
