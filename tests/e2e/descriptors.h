// SPDX-License-Identifier: MIT
// The streams between the harness and a program: owned descriptors, pipes,
// reads that never block, whole writes, and one wait that watches a stream
// and the program's end together.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace harness {

using Clock = std::chrono::steady_clock;

// Throws std::system_error for errno, naming what failed.
[[noreturn]] void fail(const char* what);

// One file descriptor, closed with its owner.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1);

  private:
    int fd_ = -1;
};

// Both ends close-on-exec. Set after pipe() where pipe2 is missing: the
// harness starts programs from one thread, so no fork can come between.
void make_pipe(Fd& read_end, Fd& write_end);

// Opens path close-on-exec, or throws.
int open_or_fail(const char* path, int flags, int mode = 0);

void set_nonblocking(int fd);
void set_close_on_exec(int fd);

// Another descriptor of the same open file description, close-on-exec.
int duplicate(int fd);

// Whether this system lets a pipe's capacity be set (Linux's F_SETPIPE_SZ).
bool pipe_sizes_settable();

// Sets the capacity of the pipe and gives the one set, which the system
// rounds up; only where pipe_sizes_settable().
int set_pipe_size(int fd, int bytes);

// How many bytes a new pipe holds when nobody reads it.
std::size_t default_pipe_capacity();

// The bytes waiting to be read from fd (a pipe's end).
std::size_t unread_bytes(int fd);

// Whether a read of fd, or a write to it, would find something or room
// now. A poll of a terminal hands its line discipline what is queued for
// it first.
bool has_input(int fd);
bool has_room(int fd);

enum class Event { ready, ended, timed_out };

// Waits until fd is ready for event, or its other side is gone, or ended
// is readable (the program has ended), or timeout milliseconds have passed
// (-1: no limit).
Event wait_for(int fd, short event, int ended, int timeout);

// Whether ended is readable or closed now: the program has ended.
bool is_readable(int ended);

int milliseconds_until(Clock::time_point deadline);

// Writes bytes whole to this side of a non-blocking pipe or terminal,
// waiting for room while the program reads; false once the program has
// ended or nothing reads, so that a helper it left holding the pipe cannot
// keep this waiting.
bool write_all(int fd, std::string_view bytes, int ended);

// One read of what the program wrote, at most most bytes, added to into:
// the count, 0 when nothing is there now, -1 once nothing is left to come
// (a pipe's end, or EIO from a terminal whose other side is all closed).
// A terminal hands over what it still holds for this side before it
// answers that nothing is there.
long read_some(int fd, std::string& into, std::size_t most);

} // namespace harness
