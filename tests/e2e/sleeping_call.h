// SPDX-License-Identifier: MIT
// Tells what a sleeping process waits for. Linux shows the system call in
// /proc/PID/syscall, and the poll array it passed can be read from the
// process's memory (sleeping_call_proc.cpp). Other systems show nothing
// (sleeping_call_unseen.cpp). The configure step picks one of the two files.
#pragma once

#include <sys/types.h>

namespace harness {

// Returns whether this system shows the call that a child of this process
// sleeps in, and lets the child's memory be read. False where /proc or
// process_vm_readv is missing, or forbidden for children.
bool sleeping_calls_visible();

// Returns whether pid sleeps reading fd (event POLLIN) or writing it
// (POLLOUT), or in a poll that waits for that event on fd. The programs poll
// when the descriptor is non-blocking. Returns false where the system does
// not show the call.
// A process that has been woken but has not run yet still shows the call it
// slept in. So a caller also checks the stream's state, which such a process
// has not changed yet.
bool sleeps_on(pid_t pid, int fd, short event);

} // namespace harness
