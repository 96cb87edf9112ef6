// SPDX-License-Identifier: MIT
// Standard input and output on POSIX: file descriptors 0 and 1.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform.h"

namespace {

// Zero until first asked for, so that their buffers take no space in the
// program file.
TextInput input;
TextOutput output;

// Waits until fd is ready for event. A descriptor that another program left
// non-blocking answers EAGAIN where a blocking one would wait; this is the
// wait. Returns false when poll itself fails.
bool wait_until_ready(int fd, short event) noexcept
{
    pollfd ready{fd, event, 0};
    return poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

// Returns whether a call on fd that failed with error should be made
// again: after an interruption, or once a non-blocking fd is ready.
bool is_retried(int error, int fd, short event) noexcept
{
    if (error == EAGAIN || error == EWOULDBLOCK)
        return wait_until_ready(fd, event);
    return error == EINTR;
}

// Reads from descriptor 0, made again after an interruption or a wait.
long read_standard_input(void*, unsigned char* bytes, std::size_t size) noexcept
{
    for (;;) {
        ssize_t count = ::read(STDIN_FILENO, bytes, size);
        if (count >= 0 || !is_retried(errno, STDIN_FILENO, POLLIN))
            return count;
    }
}

// Writes to descriptor 1 until every byte is out, through short counts,
// interruptions and waits. Returns false when the device takes no more.
bool write_standard_output(void*, const char* bytes, std::size_t size) noexcept
{
    while (size > 0) {
        ssize_t count = ::write(STDOUT_FILENO, bytes, size);
        if (count > 0) {
            bytes += count;
            size -= static_cast<std::size_t>(count);
        }
        else if (count == 0 || !is_retried(errno, STDOUT_FILENO, POLLOUT)) {
            return false;
        }
    }
    return true;
}

} // namespace

TextInput& standard_input() noexcept
{
    if (input.read == nullptr) {
        input.read = read_standard_input;
        input.console = isatty(STDIN_FILENO) == 1;
    }
    return input;
}

TextOutput& standard_output() noexcept
{
    if (output.write == nullptr) {
        output.write = write_standard_output;
        set_console(output, isatty(STDOUT_FILENO) == 1);
    }
    return output;
}
