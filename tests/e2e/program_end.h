// SPDX-License-Identifier: MIT
// A descriptor that becomes readable once a program has ended. With it, one
// poll can wait for a stream and for the program's end together, with no
// timer.
#pragma once

#include <sys/types.h>

#include <thread>

#include "descriptors.h"

namespace harness {

// Returns whether pidfd_open works here: Linux 5.3 and later, but not WSL1,
// macOS or the BSDs.
bool process_descriptors_work();

class ProgramEnd {
  public:
    // Watches child. Requires child to be a child of this process that has
    // not been reaped. The descriptor is, in order of preference:
    // - a pidfd, where the system has them;
    // - report, if not -1: a descriptor that the caller knows becomes
    //   readable when the program ends;
    // - a pipe that a thread closes once waitid has seen the end.
    explicit ProgramEnd(pid_t child, int report = -1);
    // Waits for the thread, if there is one; it ends when the child does.
    // Destroy this only once the child has ended or been killed, and before
    // it is reaped. A reaped child's process id can be reused, and the
    // thread would then wait for an unrelated process.
    ~ProgramEnd();
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

    // Returns the descriptor that becomes readable when the program ends.
    int descriptor() const { return descriptor_; }

  private:
    Fd owned_; // the pidfd, or the pipe's reading end
    int descriptor_ = -1;
    std::thread waiter_;
};

} // namespace harness
