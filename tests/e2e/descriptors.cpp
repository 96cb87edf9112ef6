// SPDX-License-Identifier: MIT
#include "descriptors.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "harness_config.h"

namespace harness {

void fail(const char* what)
{
    // The code comes from errno as it stands on entry, so a caller must come here before any other
    // call can change it.
    throw std::system_error(errno, std::generic_category(), what);
}

void Fd::reset(int fd)
{
    // The old descriptor is closed first, so fd must not be the one already held. The default of
    // -1 just leaves the object empty.
    if (fd_ >= 0)
        close(fd_);
    fd_ = fd;
}

void make_pipe(Fd& read_end, Fd& write_end)
{
    int ends[2];
    if (pipe(ends) != 0)
        fail("pipe");
    // Both ends get their owners before the calls below, which may throw, so neither leaks.
    read_end.reset(ends[0]);
    write_end.reset(ends[1]);
    set_close_on_exec(ends[0]);
    set_close_on_exec(ends[1]);
}

int open_or_fail(const char* path, int flags, int mode)
{
    int fd = open(path, flags | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
        fail(path);
    return fd;
}

void set_nonblocking(int fd)
{
    // F_SETFL replaces the whole set of status flags, so the present ones are read first and kept.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        fail("fcntl");
}

void set_close_on_exec(int fd)
{
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        fail("fcntl");
}

int duplicate(int fd)
{
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        fail("fcntl");
    return copy;
}

bool pipe_sizes_settable()
{
#if HARNESS_HAS_PIPE_SIZES
    Fd read_end, write_end;
    make_pipe(read_end, write_end);
    // The system rounds the single byte up to its smallest capacity, so failure means that sizes
    // cannot be set.
    return fcntl(write_end.get(), F_SETPIPE_SZ, 1) >= 0;
#else
    return false;
#endif
}

int set_pipe_size(int fd, int bytes)
{
#if HARNESS_HAS_PIPE_SIZES
    int size = fcntl(fd, F_SETPIPE_SZ, bytes);
    if (size >= 0)
        return size;
#else
    (void)fd;
    (void)bytes;
    // Gives fail() a definite code, as no system call has set one on this path.
    errno = EINVAL;
#endif
    fail("F_SETPIPE_SZ");
}

std::size_t default_pipe_capacity()
{
    static const std::string block(1 << 16, 'x');
    Fd read_end, write_end;
    make_pipe(read_end, write_end);
    set_nonblocking(write_end.get());
    std::size_t held = 0;
    for (;;) {
        // The pipe is filled until it refuses more: a capacity of 65536 takes one whole block, and
        // the next write gives EAGAIN.
        ssize_t count = write(write_end.get(), block.data(), block.size());
        if (count > 0)
            held += static_cast<std::size_t>(count);
        else if (count < 0 && errno == EAGAIN)
            return held;
        else if (count == 0 || errno != EINTR)
            fail("write");
    }
}

std::size_t unread_bytes(int fd)
{
    int waiting = 0;
    if (ioctl(fd, FIONREAD, &waiting) != 0)
        fail("FIONREAD");
    return static_cast<std::size_t>(waiting);
}

namespace {

bool is_ready(int fd, short event)
{
    pollfd ready{fd, event, 0};
    if (poll(&ready, 1, 0) < 0 && errno != EINTR)
        fail("poll");
    // An interrupted poll leaves revents at 0 and so counts as not ready.
    return (ready.revents & event) != 0;
}

} // namespace

bool has_input(int fd)
{
    return is_ready(fd, POLLIN);
}

bool has_room(int fd)
{
    return is_ready(fd, POLLOUT);
}

bool is_readable(int ended)
{
    pollfd end{ended, POLLIN, 0};
    if (poll(&end, 1, 0) < 0 && errno != EINTR)
        fail("poll");
    // Any event counts, a hangup without POLLIN included, unlike in is_ready.
    return end.revents != 0;
}

Event wait_for(int fd, short event, int ended, int timeout)
{
    pollfd events[2] = {{fd, event, 0}, {ended, POLLIN, 0}};
    int ready = 0;
    while ((ready = poll(events, 2, timeout)) < 0)
        if (errno != EINTR)
            fail("poll");
    if (ready == 0)
        return Event::timed_out;
    // The end wins when both are reported, so a reader told ended may still have output to drain.
    return events[1].revents != 0 ? Event::ended : Event::ready;
}

int milliseconds_until(Clock::time_point deadline)
{
    using std::chrono::milliseconds;
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    // A negative timeout would make poll wait without limit, so a deadline 5 ms past gives 0, not
    // -5.
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, 1 << 30));
}

bool write_all(int fd, std::string_view bytes, int ended)
{
    while (!bytes.empty()) {
        // A write may be partial: if 60 of 100 bytes go, the loop retries with the other 40.
        // SIGPIPE must be ignored for a closed reader to show up as false.
        ssize_t count = write(fd, bytes.data(), bytes.size());
        if (count > 0)
            bytes.remove_prefix(static_cast<std::size_t>(count));
        else if (count < 0 && errno == EINTR)
            continue;
        else if (count < 0 && errno == EAGAIN && wait_for(fd, POLLOUT, ended, -1) == Event::ready)
            continue;
        else
            return false;
    }
    return true;
}

long read_some(int fd, std::string& into, std::size_t most)
{
    char chunk[65536];
    for (;;) {
        // Requires most above 0: a read of no bytes returns 0, which would pass for the end.
        ssize_t count = ::read(fd, chunk, std::min(sizeof chunk, most));
        if (count > 0) {
            into.append(chunk, static_cast<std::size_t>(count));
            return count;
        }
        if (count < 0 && errno == EINTR)
            continue;
        return count < 0 && errno == EAGAIN ? 0 : -1;
    }
}

} // namespace harness
