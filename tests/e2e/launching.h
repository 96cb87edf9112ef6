// SPDX-License-Identifier: MIT
// Starting a program for the harness: the exec arguments prepared before
// the fork, the child's standard streams, a watchdog that kills a program
// that runs too long, and reaping its exit status.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct Outcome;

namespace harness {

// The descriptor number, in the child, on which the launcher writes the
// program's peak memory.
constexpr int REPORT_FD = 3;

// Returns the non-empty parts of text between separators.
std::vector<std::string> split(std::string_view text, char separator);

// Everything execve needs, built before the fork. After fork, the child of a
// threaded process may only make async-signal-safe calls, so nothing may be
// allocated there.
// A launched command runs through the launcher (launch.cpp). The launcher
// reports the program's peak memory, and puts the settings in the program's
// environment only, not in its own. Without the launcher, the program gets
// this process's environment with the settings added.
struct ExecImage {
    std::string path;
    std::vector<std::string> arguments;
    std::vector<std::string> variables;
    std::vector<char*> argv;
    std::vector<char*> envp;

    ExecImage(const std::vector<std::string>& command, const std::vector<std::string>& settings,
              bool launched);
};

// The descriptors a child starts with: standard input, standard output and
// the launcher's report descriptor. -1 leaves standard input or output
// closed, and means no report descriptor.
struct ChildStreams {
    int in = -1;
    int out = -1;
    int report = -1;
};

// Starts the program in a new process group and returns its process id.
// The group lets a watchdog kill the program together with everything it
// started.
pid_t start_in_group(const ExecImage& image, ChildStreams streams);

// Starts the program in a new session and returns its process id. If
// terminal is not -1, it becomes the session's controlling terminal.
pid_t start_in_session(const ExecImage& image, ChildStreams streams, int terminal);

// Kills the child's process group if the child runs longer than its
// timeout.
class Watchdog {
  public:
    Watchdog(pid_t child, std::chrono::milliseconds timeout);
    ~Watchdog() { stop(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Stops watching. Returns true if the program had to be killed.
    bool stop();

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    bool fired_ = false;
    std::thread thread_;
};

// Returns whether the child has ended. Does not reap it.
bool has_ended(pid_t child);

// Waits until the child has ended. Does not reap it.
void wait_for_end(pid_t child);

// Reaps the ended child and records its exit status or signal in outcome.
void reap(pid_t child, Outcome& outcome);

} // namespace harness
