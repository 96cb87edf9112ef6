// SPDX-License-Identifier: MIT
// A shim that the dynamic linker loads ahead of the C library, so that the
// programs' retry loops run on demand. read() on standard input and write()
// on standard output fail with EINTR, or move fewer bytes than asked, as
// signals and slow devices make them do. On a non-blocking descriptor they
// can also fail with EAGAIN, as when the other side lags behind, and the
// poll() that the program then waits in fails with EINTR, as if a signal
// came. Calls on other descriptors pass through untouched.
//
// Settings, from the environment (unset means 0):
//   FAULT_READ_EINTR, FAULT_WRITE_EINTR  how many calls fail with EINTR
//   FAULT_READ_EAGAIN, FAULT_WRITE_EAGAIN
//                                        how many calls on a non-blocking
//                                        descriptor then fail with EAGAIN
//   FAULT_POLL_EINTR                     how many polls of standard input,
//                                        and as many of standard output,
//                                        fail with EINTR
//   FAULT_EINTR_SPACING                  calls let through between two
//                                        failures (0: the first calls fail)
//   FAULT_READ_MAX, FAULT_WRITE_MAX      most bytes one call moves (0: any)
//   FAULT_LOG                            file that receives the log at exit,
//                                        so that a test can tell the shim
//                                        was in effect, and when it struck
//
// The log has a line for each kind of call. It counts the calls, and those
// interrupted, shortened and not ready. For reads and writes it also counts
// those hit (interrupted or shortened) before the last call of the other
// kind. A write hit before the last read was hit while the program was still
// reading, so the faults did not all fall on the final flush. Polls of input
// and of output are counted apart.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

long setting(const char* name)
{
    const char* text = name != nullptr ? std::getenv(name) : nullptr;
    return text != nullptr ? std::strtol(text, nullptr, 10) : 0;
}

struct Faults {
    long interruptions;     // how many calls to fail with EINTR
    long not_ready_calls;   // how many calls to fail with EAGAIN
    long spacing;           // calls let through between two failures
    std::size_t most_bytes; // most bytes one call moves; 0: no limit
    long calls = 0;
    long interrupted = 0;
    long not_ready = 0;
    long shortened = 0;
    long hit_before_last_other = 0; // hit() as it was at the other kind's last call

    // Returns how many calls were interrupted or shortened.
    long hit() const { return interrupted + shortened; }

    // Counts a call, and returns the error it must fail with, or 0 to let it
    // through. Interruptions come first. EAGAIN comes only on a non-blocking
    // descriptor.
    int error_of_next(bool nonblocking)
    {
        long index = calls++;
        if (index % (spacing + 1) != 0)
            return 0;
        if (interrupted < interruptions) {
            ++interrupted;
            return EINTR;
        }
        if (nonblocking && not_ready < not_ready_calls) {
            ++not_ready;
            return EAGAIN;
        }
        return 0;
    }

    // Returns how many of size bytes a call that is let through may move.
    std::size_t limit(std::size_t size)
    {
        if (most_bytes == 0 || size <= most_bytes)
            return size;
        ++shortened;
        return most_bytes;
    }
};

// Returns the faults that the settings of these names ask for. A null name
// counts as an unset setting.
Faults make_faults(const char* eintr, const char* eagain, const char* most)
{
    return Faults{setting(eintr), setting(eagain), setting("FAULT_EINTR_SPACING"),
                  static_cast<std::size_t>(setting(most))};
}

Faults& read_faults()
{
    static Faults faults = make_faults("FAULT_READ_EINTR", "FAULT_READ_EAGAIN", "FAULT_READ_MAX");
    return faults;
}

Faults& write_faults()
{
    static Faults faults =
        make_faults("FAULT_WRITE_EINTR", "FAULT_WRITE_EAGAIN", "FAULT_WRITE_MAX");
    return faults;
}

// Returns the faults for polls of standard input, or of standard output.
// Each gets FAULT_POLL_EINTR interruptions of its own.
Faults& poll_faults(bool input)
{
    static Faults for_input = make_faults("FAULT_POLL_EINTR", nullptr, nullptr);
    static Faults for_output = make_faults("FAULT_POLL_EINTR", nullptr, nullptr);
    return input ? for_input : for_output;
}

// Returns whether O_NONBLOCK is set on fd.
bool is_nonblocking(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

using ReadCall = ssize_t (*)(int, void*, std::size_t);
using WriteCall = ssize_t (*)(int, const void*, std::size_t);
using PollCall = int (*)(pollfd*, nfds_t, int);

ReadCall real_read()
{
    static auto call = reinterpret_cast<ReadCall>(dlsym(RTLD_NEXT, "read"));
    return call;
}

WriteCall real_write()
{
    static auto call = reinterpret_cast<WriteCall>(dlsym(RTLD_NEXT, "write"));
    return call;
}

PollCall real_poll()
{
    static auto call = reinterpret_cast<PollCall>(dlsym(RTLD_NEXT, "poll"));
    return call;
}

// Writes the log to FAULT_LOG, if it is set, as the program exits. Uses the
// real write(), so that writing the log is not counted.
__attribute__((destructor)) void write_log()
{
    const char* path = std::getenv("FAULT_LOG");
    if (path == nullptr)
        return;
    const Faults& r = read_faults();
    const Faults& w = write_faults();
    const Faults& pi = poll_faults(true);
    const Faults& po = poll_faults(false);
    char text[512];
    int length = std::snprintf(
        text, sizeof text,
        "read calls=%ld interrupted=%ld shortened=%ld before_last_write=%ld not_ready=%ld\n"
        "write calls=%ld interrupted=%ld shortened=%ld before_last_read=%ld not_ready=%ld\n"
        "poll_input calls=%ld interrupted=%ld\n"
        "poll_output calls=%ld interrupted=%ld\n",
        r.calls, r.interrupted, r.shortened, r.hit_before_last_other, r.not_ready, w.calls,
        w.interrupted, w.shortened, w.hit_before_last_other, w.not_ready, pi.calls, pi.interrupted,
        po.calls, po.interrupted);
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || length < 0)
        return;
    real_write()(fd, text, static_cast<std::size_t>(length));
    close(fd);
}

// Returns whether events includes standard input or output. Sets input to
// say which; the first such entry decides.
bool polls_standard_stream(const pollfd* events, nfds_t count, bool& input)
{
    for (nfds_t k = 0; k < count; ++k)
        if (events[k].fd == STDIN_FILENO || events[k].fd == STDOUT_FILENO) {
            input = events[k].fd == STDIN_FILENO;
            return true;
        }
    return false;
}

} // namespace

extern "C" ssize_t read(int fd, void* bytes, std::size_t size)
{
    if (fd != STDIN_FILENO)
        return real_read()(fd, bytes, size);
    Faults& faults = read_faults();
    // This read may be the last, so record how many writes were hit so far.
    write_faults().hit_before_last_other = write_faults().hit();
    if (int error = faults.error_of_next(is_nonblocking(fd))) {
        errno = error;
        return -1;
    }
    return real_read()(fd, bytes, faults.limit(size));
}

extern "C" ssize_t write(int fd, const void* bytes, std::size_t size)
{
    if (fd != STDOUT_FILENO)
        return real_write()(fd, bytes, size);
    Faults& faults = write_faults();
    // This write may be the last, so record how many reads were hit so far.
    read_faults().hit_before_last_other = read_faults().hit();
    if (int error = faults.error_of_next(is_nonblocking(fd))) {
        errno = error;
        return -1;
    }
    return real_write()(fd, bytes, faults.limit(size));
}

extern "C" int poll(pollfd* events, nfds_t count, int timeout)
{
    bool input = false;
    if (!polls_standard_stream(events, count, input))
        return real_poll()(events, count, timeout);
    if (poll_faults(input).error_of_next(false) == EINTR) {
        errno = EINTR;
        return -1;
    }
    return real_poll()(events, count, timeout);
}
