// SPDX-License-Identifier: MIT
#include "sleeping_call.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <string>

#include "descriptors.h"

namespace harness {

namespace {

// Returns the first line of /proc/PID/syscall, or "" if it cannot be read.
// While the process sleeps, the line holds the call number and its
// arguments; otherwise it says "running".
std::string syscall_line(pid_t pid)
{
    std::string path = "/proc/" + std::to_string(pid) + "/syscall";
    Fd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string text;
    if (file.get() < 0 || read_some(file.get(), text, 256) <= 0)
        return "";
    return text.substr(0, text.find('\n'));
}

// Copies size bytes at address in process pid to here. Returns whether all
// of them were copied.
bool read_memory(pid_t pid, void* here, unsigned long address, std::size_t size)
{
    iovec local{here, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return process_vm_readv(pid, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

// Returns whether the pollfd array of count entries at address in process
// pid asks for event on fd. Arrays longer than 8 entries count as no.
bool polls_for(pid_t pid, unsigned long address, unsigned long count, int fd, short event)
{
    pollfd asked[8];
    if (count == 0 || count > std::size(asked) ||
        !read_memory(pid, asked, address, count * sizeof(pollfd)))
        return false;
    return std::any_of(asked, asked + count,
                       [&](const pollfd& p) { return p.fd == fd && (p.events & event) != 0; });
}

// Returns whether call is the number of poll or ppoll. Some architectures
// have ppoll only.
bool is_poll(long call)
{
#ifdef SYS_poll
    if (call == SYS_poll)
        return true;
#endif
    return call == SYS_ppoll;
}

} // namespace

// The probe looks at a child, as the harness will. A system may show a
// process its own /proc entry and memory but not its children's (Yama's
// ptrace_scope 2 or 3). The child is a copy of this process, so it holds the
// same value at the same address. It waits until this side closes the pipe.
bool sleeping_calls_visible()
{
    Fd read_end, write_end;
    make_pipe(read_end, write_end);
    int here = 0x5eed;
    pid_t child = fork();
    if (child < 0)
        fail("fork");
    if (child == 0) {
        close(write_end.get());
        char byte;
        while (read(read_end.get(), &byte, 1) < 0 && errno == EINTR) {
        }
        _exit(0);
    }
    int copy = 0;
    bool visible = !syscall_line(child).empty() &&
                   read_memory(child, &copy, reinterpret_cast<unsigned long>(&here), sizeof here) &&
                   copy == here;
    write_end.reset();
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return visible;
}

bool sleeps_on(pid_t pid, int fd, short event)
{
    long call = -1;
    unsigned long first = 0;
    unsigned long second = 0;
    if (std::sscanf(syscall_line(pid).c_str(), "%ld %lx %lx", &call, &first, &second) != 3)
        return false;
    if (call == (event == POLLIN ? SYS_read : SYS_write))
        return first == static_cast<unsigned long>(fd);
    return is_poll(call) && polls_for(pid, first, second, fd, event);
}

} // namespace harness
