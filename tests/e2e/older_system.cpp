// SPDX-License-Identifier: MIT
// Preloaded into a test program: the system as an older kernel, WSL1 or
// another POSIX system shows it, so that the harness takes its fallbacks.
// pidfd_open fails with ENOSYS (before Linux 5.3); a pipe's size cannot be
// set (EINVAL, before 2.6.35); and the process sees its own
// /proc/PID/syscall and memory but not another's, as under Yama's
// ptrace_scope 2 or 3: other processes' entries are missing (ENOENT) and
// their memory is not to be read (EPERM). It takes itself out of the
// environment at load, so that the programs the tests start meet the system
// as it is: they use none of this. Built only where the configure step
// found these Linux facilities (facilities.cmake).
#include <dlfcn.h>
#include <fcntl.h>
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

__attribute__((constructor)) void leave_children_alone()
{
    unsetenv(PRELOAD_VARIABLE);
}

// Whether the /proc entry that path begins with, after the prefix, is this
// process's own: self, thread-self or its number.
bool own_entry(const char* entry)
{
    char own[32];
    std::snprintf(own, sizeof own, "%ld/", static_cast<long>(getpid()));
    for (const char* name : {"self/", "thread-self/", static_cast<const char*>(own)})
        if (std::strncmp(entry, name, std::strlen(name)) == 0)
            return true;
    return false;
}

// /proc/PID/syscall and /proc/PID/task/TID/syscall of another process.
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

// True, with errno set, for a path this system does not have.
bool refused(const char* path)
{
    if (!hidden(path))
        return false;
    errno = ENOENT;
    return true;
}

// The mode argument, present when the flags create a file.
mode_t mode_of(int flags, va_list arguments)
{
    bool creates = (flags & O_CREAT) != 0;
#ifdef O_TMPFILE
    creates = creates || (flags & O_TMPFILE) == O_TMPFILE;
#endif
    return creates ? static_cast<mode_t>(va_arg(arguments, unsigned int)) : 0;
}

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

// Every argument of fcntl is an int or a pointer, which pass alike.
int fcntl_with(FcntlCall call, int fd, int command, va_list arguments)
{
    void* argument = va_arg(arguments, void*);
#ifdef F_SETPIPE_SZ
    if (command == F_SETPIPE_SZ) {
        errno = EINVAL;
        return -1;
    }
#endif
    return call(fd, command, argument);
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

// Every other system call passes on with six arguments, as many as any
// takes.
long syscall(long number, ...) noexcept
{
    static auto call = next<SyscallCall>("syscall");
    va_list arguments;
    va_start(arguments, number);
    long a[6];
    for (long& argument : a)
        argument = va_arg(arguments, long);
    va_end(arguments);
#ifdef SYS_pidfd_open
    if (number == SYS_pidfd_open) {
        errno = ENOSYS;
        return -1;
    }
#endif
    return call(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

} // extern "C"
