// SPDX-License-Identifier: MIT
// Checks that the simulated older system (older_system.cpp) is in effect.
// E2E_OLDER_SYSTEM=1 says the test program runs under it; the harness must
// then have taken every fallback. Without this check, a run meant to test
// the fallbacks could pass on the stronger ways because the simulation was
// not loaded. Also checks that the calls it leaves alone still work. Built
// into each test program that runs under it.
#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/futex.h>
#include <sys/syscall.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "harness.h"

namespace {

TEST(OlderSystem, HarnessTakesItsFallbacks)
{
    if (std::getenv("E2E_OLDER_SYSTEM") == nullptr)
        GTEST_SKIP() << "only under the simulated older system";
    const SystemChecks& checks = system_checks();
    EXPECT_FALSE(checks.process_descriptors) << "pidfd_open answered";
    EXPECT_FALSE(checks.sleeping_calls) << "/proc showed the call a process sleeps in";
    EXPECT_FALSE(checks.pipe_sizes) << "a pipe's size could be set";
}

// The fcntl commands that the simulation leaves alone reach the system with
// the argument their caller gave, or none: one without an argument, one
// with an int and one with a pointer.
TEST(OlderSystem, PassesOtherFcntlCommandsOn)
{
    if (std::getenv("E2E_OLDER_SYSTEM") == nullptr)
        GTEST_SKIP() << "only under the simulated older system";
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    int fd = fileno(file);
    int flags = fcntl(fd, F_GETFL);
    ASSERT_GE(flags, 0);
    ASSERT_EQ(fcntl(fd, F_SETFL, flags | O_NONBLOCK), 0);
    EXPECT_EQ(fcntl(fd, F_GETFL), flags | O_NONBLOCK);
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 100);
    EXPECT_GE(copy, 100);
    EXPECT_EQ(fcntl(copy, F_GETFD), FD_CLOEXEC);
    close(copy);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(fd, F_SETLK, &lock), 0);
    // A process's own lock does not stand in its way.
    ASSERT_EQ(fcntl(fd, F_GETLK, &lock), 0);
    EXPECT_EQ(lock.l_type, F_UNLCK);
    std::fclose(file);
}

// System calls made by number: pidfd_open is refused, and the futex calls
// that C++ libraries make reach the system with the arguments given,
// however few. Any other call ends the program: the shim cannot tell how
// many arguments it came with.
#if defined(SYS_pidfd_open) && defined(SYS_futex)
TEST(OlderSystem, SyscallPassesOnOnlyTheCallsItKnows)
{
    if (std::getenv("E2E_OLDER_SYSTEM") == nullptr)
        GTEST_SKIP() << "only under the simulated older system";
    errno = 0;
    EXPECT_EQ(syscall(SYS_pidfd_open, getpid(), 0), -1);
    EXPECT_EQ(errno, ENOSYS);
    std::uint32_t word = 1;
    EXPECT_EQ(syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, 1), 0) << "woke a waiter";
    // A wait returns at once: the word differs from the value given, or the
    // timeout of zero has passed.
    timespec now{};
    errno = 0;
    EXPECT_EQ(syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, 2, &now), -1);
    EXPECT_EQ(errno, EAGAIN);
    errno = 0;
    EXPECT_EQ(syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, 1, &now), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_DEATH(syscall(SYS_getpid), "syscall\\([0-9]+\\) is not passed on");
}
#endif

} // namespace
