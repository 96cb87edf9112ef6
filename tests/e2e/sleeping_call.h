// SPDX-License-Identifier: MIT
// What a sleeping process waits for, as Linux shows it: the system call in
// /proc/PID/syscall, and the poll array it passed, read from its memory
// (sleeping_call_proc.cpp). Elsewhere nothing shows it
// (sleeping_call_unseen.cpp); the configure step picks one.
#pragma once

#include <sys/types.h>

namespace harness {

// Whether this system shows the call a child of this process sleeps in and
// lets its memory be read; false elsewhere, and where /proc or
// process_vm_readv is missing or forbidden for children.
bool sleeping_calls_visible();

// Whether pid sleeps reading fd (event POLLIN) or writing it (POLLOUT), or
// in a poll that waits for that event on fd, as the programs wait on a
// descriptor left non-blocking. A process woken but not yet run still shows
// the call it slept in, so a caller pairs this with the stream's state,
// which such a process has not changed yet. False where the system does not
// show it.
bool sleeps_on(pid_t pid, int fd, short event);

} // namespace harness
