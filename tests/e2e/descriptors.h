// SPDX-License-Identifier: MIT
// File descriptor helpers for the harness: an owning wrapper, pipes,
// non-blocking reads, whole writes, and a wait that watches one stream and
// the program's end at the same time.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace harness {

using Clock = std::chrono::steady_clock;

// Throws std::system_error built from errno, with what as its message.
[[noreturn]] void fail(const char* what);

// Owns one file descriptor and closes it on destruction.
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

// Makes a pipe with both ends close-on-exec.
// The flag is set after pipe(), since pipe2() is not everywhere. This is
// safe because the harness starts programs from one thread only, so no fork
// can happen in between.
void make_pipe(Fd& read_end, Fd& write_end);

// Returns a descriptor for path, opened close-on-exec. Throws on failure.
int open_or_fail(const char* path, int flags, int mode = 0);

void set_nonblocking(int fd);
void set_close_on_exec(int fd);

// Returns a new close-on-exec descriptor for the same open file
// description as fd.
int duplicate(int fd);

// Returns whether a pipe's capacity can be set here (Linux's F_SETPIPE_SZ).
bool pipe_sizes_settable();

// Sets the capacity of the pipe and returns the capacity the system chose,
// which may be rounded up. Requires pipe_sizes_settable().
int set_pipe_size(int fd, int bytes);

// Returns how many bytes a new pipe holds before a writer must wait.
std::size_t default_pipe_capacity();

// Returns the number of bytes waiting to be read from fd, a pipe's end.
std::size_t unread_bytes(int fd);

// has_input returns whether a read of fd would find input now; has_room,
// whether a write would find room. On a terminal, the poll first hands any
// queued input to the line discipline, so keys just typed are counted.
bool has_input(int fd);
bool has_room(int fd);

enum class Event { ready, ended, timed_out };

// Waits until fd is ready for event, or its other side is closed, or ended
// becomes readable (the program has ended), or timeout milliseconds pass.
// A timeout of -1 waits without limit.
Event wait_for(int fd, short event, int ended, int timeout);

// Returns whether ended is readable or closed now, which means the program
// has ended.
bool is_readable(int ended);

// Returns the milliseconds left until deadline, or 0 once it has passed.
int milliseconds_until(Clock::time_point deadline);

// Writes all of bytes to a non-blocking pipe or terminal, waiting for room
// while the program reads. Returns false if the program ends or the reading
// side is closed first. Watching ended matters: a helper process that the
// program left behind may hold the pipe open, and must not keep this
// waiting.
bool write_all(int fd, std::string_view bytes, int ended);

// Reads at most `most` bytes from fd once, without waiting, and appends them
// to into. Returns the count read, 0 if nothing is there now, or -1 once
// nothing more can come: the end of a pipe, or EIO from a terminal whose
// other side is closed everywhere. A terminal still delivers the bytes it
// holds before it reports EIO.
long read_some(int fd, std::string& into, std::size_t most);

} // namespace harness
