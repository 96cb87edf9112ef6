// SPDX-License-Identifier: MIT
// Learning of a program's end with no timer: a descriptor that becomes
// readable once the process has ended, so that one poll waits for a stream
// and for the end together.
#pragma once

#include <sys/types.h>

#include <thread>

#include "descriptors.h"

namespace harness {

// Whether pidfd_open answers here (Linux 5.3 on; not WSL1, macOS or the
// BSDs).
bool process_descriptors_work();

class ProgramEnd {
  public:
    // Watches child, which this process has forked and not reaped: through
    // a pidfd where the system has them; otherwise through report, a
    // descriptor the caller knows to become readable at the end, or, given
    // -1, through a pipe that a thread closes once waitid has seen the end.
    explicit ProgramEnd(pid_t child, int report = -1);
    // Waits for that thread, which ends with the child: destroy this only
    // once the child has ended or has been killed, and before reaping it,
    // so that the thread cannot meet another process under its number.
    ~ProgramEnd();
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

    int descriptor() const { return descriptor_; }

  private:
    Fd owned_; // the pidfd, or the pipe's reading end
    int descriptor_ = -1;
    std::thread waiter_;
};

} // namespace harness
