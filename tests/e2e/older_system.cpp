// SPDX-License-Identifier: MIT
// Preloaded into a test program. Makes the system look like an older
// kernel, WSL1 or another POSIX system, so that the harness takes its
// fallbacks:
// - pidfd_open fails with ENOSYS, as before Linux 5.3.
// - A pipe's size cannot be set (EINVAL), as before Linux 2.6.35.
// - The process sees its own /proc/PID/syscall and memory but not another
//   process's, as under Yama's ptrace_scope 2 or 3. Other processes'
//   entries are missing (ENOENT) and their memory cannot be read (EPERM).
// Other calls pass on unchanged, except that syscall() passes on only the
// futex calls of the C++ library and ends the program on any other.
// At load it removes itself from the environment, so the programs the tests
// start see the real system. They use none of these calls. Built only where
// the configure step found these Linux facilities (facilities.cmake).
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Keeps the library out of the environment that child processes inherit.
__attribute__((constructor)) void leave_children_alone()
{
    unsetenv(PRELOAD_VARIABLE);
}

// Returns whether entry, a /proc path with its "/proc/" cut off, names this
// process: "self/", "thread-self/" or its own process id.
bool own_entry(const char* entry)
{
    char own[32];
    std::snprintf(own, sizeof own, "%ld/", static_cast<long>(getpid()));
    for (const char* name : {"self/", "thread-self/", static_cast<const char*>(own)})
        if (std::strncmp(entry, name, std::strlen(name)) == 0)
            return true;
    return false;
}

// Returns whether path is /proc/PID/syscall or /proc/PID/task/TID/syscall
// of another process.
bool hidden(const char* path)
{
    static const char prefix[] = "/proc/";
    static const char suffix[] = "/syscall";
    if (path == nullptr || std::strncmp(path, prefix, sizeof prefix - 1) != 0)
        return false;
    std::size_t length = std::strlen(path);
    return length >= sizeof suffix - 1 &&
           std::strcmp(path + length - (sizeof suffix - 1), suffix) == 0 &&
           !own_entry(path + sizeof prefix - 1);
}

// Returns true, with errno set to ENOENT, for a path that the simulated
// system hides.
bool refused(const char* path)
{
    if (!hidden(path))
        return false;
    errno = ENOENT;
    return true;
}

// Returns the mode argument of an open call. Only flags that create a file
// come with one; otherwise returns 0 and leaves arguments alone.
mode_t mode_of(int flags, va_list arguments)
{
    bool creates = (flags & O_CREAT) != 0;
#ifdef O_TMPFILE
    creates = creates || (flags & O_TMPFILE) == O_TMPFILE;
#endif
    return creates ? static_cast<mode_t>(va_arg(arguments, unsigned int)) : 0;
}

// Returns the next definition of the function name after this library: the
// real one.
template <typename Call> Call next(const char* name)
{
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

using OpenCall = int (*)(const char*, int, ...);
using OpenAtCall = int (*)(int, const char*, int, ...);
using FopenCall = FILE* (*)(const char*, const char*);
using FcntlCall = int (*)(int, int, ...);
using SyscallCall = long (*)(long, ...);
using ProcessVmReadvCall = ssize_t (*)(pid_t, const iovec*, unsigned long, const iovec*,
                                       unsigned long, unsigned long);

int open_with(OpenCall call, const char* path, int flags, va_list arguments)
{
    mode_t mode = mode_of(flags, arguments);
    return refused(path) ? -1 : call(path, flags, mode);
}

int openat_with(OpenAtCall call, int dir, const char* path, int flags, va_list arguments)
{
    mode_t mode = mode_of(flags, arguments);
    return refused(path) ? -1 : call(dir, path, flags, mode);
}

// What an fcntl command takes after the command: nothing, an int or a
// pointer.
enum class Argument { none, integer, pointer, unknown };

struct Command {
    int command;
    Argument argument;
};

// The commands that <fcntl.h> names here, with what each takes. A table
// rather than a switch, since some names share a value on some systems
// (F_GETLK and F_GETLK64 on 64-bit Linux).
const Command COMMANDS[] = {
    {F_DUPFD, Argument::integer},
    {F_DUPFD_CLOEXEC, Argument::integer},
    {F_GETFD, Argument::none},
    {F_SETFD, Argument::integer},
    {F_GETFL, Argument::none},
    {F_SETFL, Argument::integer},
    {F_GETOWN, Argument::none},
    {F_SETOWN, Argument::integer},
    {F_GETLK, Argument::pointer},
    {F_SETLK, Argument::pointer},
    {F_SETLKW, Argument::pointer},
#ifdef F_GETLK64
    {F_GETLK64, Argument::pointer},
    {F_SETLK64, Argument::pointer},
    {F_SETLKW64, Argument::pointer},
#endif
#ifdef F_OFD_GETLK
    {F_OFD_GETLK, Argument::pointer},
    {F_OFD_SETLK, Argument::pointer},
    {F_OFD_SETLKW, Argument::pointer},
#endif
#ifdef F_GETSIG
    {F_GETSIG, Argument::none},
    {F_SETSIG, Argument::integer},
#endif
#ifdef F_GETOWN_EX
    {F_GETOWN_EX, Argument::pointer},
    {F_SETOWN_EX, Argument::pointer},
#endif
#ifdef F_GETLEASE
    {F_GETLEASE, Argument::none},
    {F_SETLEASE, Argument::integer},
#endif
#ifdef F_NOTIFY
    {F_NOTIFY, Argument::integer},
#endif
#ifdef F_GETPIPE_SZ
    {F_GETPIPE_SZ, Argument::none},
    {F_SETPIPE_SZ, Argument::integer},
#endif
#ifdef F_GET_SEALS
    {F_GET_SEALS, Argument::none},
    {F_ADD_SEALS, Argument::integer},
#endif
#ifdef F_GET_RW_HINT
    {F_GET_RW_HINT, Argument::pointer},
    {F_SET_RW_HINT, Argument::pointer},
    {F_GET_FILE_RW_HINT, Argument::pointer},
    {F_SET_FILE_RW_HINT, Argument::pointer},
#endif
};

// Returns what command takes: unknown for a command not in the table.
Argument argument_of(int command)
{
    for (const Command& known : COMMANDS)
        if (known.command == command)
            return known.argument;
    return Argument::unknown;
}

// Fails F_SETPIPE_SZ with EINVAL and passes every other command on with
// the argument it takes, read as that type. An argument the caller did not
// pass is never read: that is undefined. A command not listed above fails
// with EINVAL, as on a system that does not know it.
int fcntl_with(FcntlCall call, int fd, int command, va_list arguments)
{
#ifdef F_SETPIPE_SZ
    if (command == F_SETPIPE_SZ) {
        errno = EINVAL;
        return -1;
    }
#endif
    switch (argument_of(command)) {
    case Argument::none:
        return call(fd, command);
    case Argument::integer:
        return call(fd, command, va_arg(arguments, int));
    case Argument::pointer:
        return call(fd, command, va_arg(arguments, void*));
    case Argument::unknown:
        break;
    }
    errno = EINVAL;
    return -1;
}

#ifdef SYS_futex
// Returns how many arguments follow the number in a futex call whose
// operation is op: those the operation uses. Returns 0 for an operation
// that the C++ libraries do not use, which this does not pass on.
int futex_arguments(int op)
{
    switch (op & FUTEX_CMD_MASK) {
    case FUTEX_WAKE:
        return 3;
    case FUTEX_WAIT:
        return 4;
    case FUTEX_WAIT_BITSET:
    case FUTEX_WAKE_BITSET:
        return 6;
    default:
        return 0;
    }
}
#endif

// Ends the program, naming the system call that syscall() cannot pass on.
[[noreturn]] void refuse_syscall(long number)
{
    std::fprintf(stderr,
                 "older_system: syscall(%ld) is not passed on; teach the shim how many "
                 "arguments it takes\n",
                 number);
    std::abort();
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    static auto call = next<OpenCall>("open");
    va_list arguments;
    va_start(arguments, flags);
    int fd = open_with(call, path, flags, arguments);
    va_end(arguments);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    static auto call = next<OpenCall>("open64");
    va_list arguments;
    va_start(arguments, flags);
    int fd = open_with(call, path, flags, arguments);
    va_end(arguments);
    return fd;
}

int openat(int dir, const char* path, int flags, ...)
{
    static auto call = next<OpenAtCall>("openat");
    va_list arguments;
    va_start(arguments, flags);
    int fd = openat_with(call, dir, path, flags, arguments);
    va_end(arguments);
    return fd;
}

int openat64(int dir, const char* path, int flags, ...)
{
    static auto call = next<OpenAtCall>("openat64");
    va_list arguments;
    va_start(arguments, flags);
    int fd = openat_with(call, dir, path, flags, arguments);
    va_end(arguments);
    return fd;
}

FILE* fopen(const char* path, const char* mode)
{
    static auto call = next<FopenCall>("fopen");
    return refused(path) ? nullptr : call(path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    static auto call = next<FopenCall>("fopen64");
    return refused(path) ? nullptr : call(path, mode);
}

int fcntl(int fd, int command, ...)
{
    static auto call = next<FcntlCall>("fcntl");
    va_list arguments;
    va_start(arguments, command);
    int result = fcntl_with(call, fd, command, arguments);
    va_end(arguments);
    return result;
}

int fcntl64(int fd, int command, ...)
{
    static auto call = next<FcntlCall>("fcntl64");
    va_list arguments;
    va_start(arguments, command);
    int result = fcntl_with(call, fd, command, arguments);
    va_end(arguments);
    return result;
}

ssize_t process_vm_readv(pid_t pid, const iovec* local, unsigned long local_count,
                         const iovec* remote, unsigned long remote_count,
                         unsigned long flags) noexcept
{
    static auto call = next<ProcessVmReadvCall>("process_vm_readv");
    if (pid != getpid()) {
        errno = EPERM;
        return -1;
    }
    return call(pid, local, local_count, remote, remote_count, flags);
}

int pidfd_open(pid_t, unsigned int)
{
    errno = ENOSYS;
    return -1;
}

// Fails pidfd_open with ENOSYS and passes futex calls on: the harness asks
// for the one by number, and the C++ library waits with the other. Only the
// arguments that the call uses are read, each as a long as the C library's
// syscall() takes them; the rest are passed as 0. An argument the caller did
// not pass is never read: that is undefined, and a call's arguments cannot
// be passed on without knowing how many there are. Any other call ends the
// program with a message, rather than go on with made-up arguments.
long syscall(long number, ...) noexcept
{
#ifdef SYS_pidfd_open
    if (number == SYS_pidfd_open) {
        errno = ENOSYS;
        return -1;
    }
#endif
#ifdef SYS_futex
    if (number == SYS_futex) {
        static auto call = next<SyscallCall>("syscall");
        va_list arguments;
        va_start(arguments, number);
        long a[6] = {};
        a[0] = va_arg(arguments, long);
        a[1] = va_arg(arguments, long);
        int count = futex_arguments(static_cast<int>(a[1]));
        for (int i = 2; i < count; ++i)
            a[i] = va_arg(arguments, long);
        va_end(arguments);
        if (count == 0)
            refuse_syscall(number);
        return call(number, a[0], a[1], a[2], a[3], a[4], a[5]);
    }
#endif
    refuse_syscall(number);
}

} // extern "C"
