// SPDX-License-Identifier: MIT
// Starting a program: its image built before the fork, its standard streams
// placed in the child, a watchdog for its time, and its status reaped.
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

// Where the launcher reports the program's peak memory, in its child.
constexpr int REPORT_FD = 3;

std::vector<std::string> split(std::string_view text, char separator);

// Everything execve needs, built before fork: after it the child of a
// threaded process may only make async-signal-safe calls. A launched
// command runs through the launcher, which reports its peak memory and adds
// the settings to the program's environment alone.
struct ExecImage {
    std::string path;
    std::vector<std::string> arguments;
    std::vector<std::string> variables;
    std::vector<char*> argv;
    std::vector<char*> envp;

    ExecImage(const std::vector<std::string>& command, const std::vector<std::string>& settings,
              bool launched);
};

// The descriptors a child starts with: standard input and output (-1
// leaves one closed) and the launcher's report descriptor (-1: none).
struct ChildStreams {
    int in = -1;
    int out = -1;
    int report = -1;
};

// Forks a child in a process group of its own, so that a watchdog can end
// it with everything it started.
pid_t start_in_group(const ExecImage& image, ChildStreams streams);

// Forks a child in a session of its own, terminal (-1: none) its
// controlling terminal.
pid_t start_in_session(const ExecImage& image, ChildStreams streams, int terminal);

// Kills the program's process group if it runs past its time.
class Watchdog {
  public:
    Watchdog(pid_t child, std::chrono::milliseconds timeout);
    ~Watchdog() { stop(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Stops watching; true when the program had to be killed.
    bool stop();

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    bool fired_ = false;
    std::thread thread_;
};

// Whether the child has ended, without reaping it.
bool has_ended(pid_t child);

// Waits for the child's end, without reaping it.
void wait_for_end(pid_t child);

// Reaps the ended child and records how it ended.
void reap(pid_t child, Outcome& outcome);

} // namespace harness
