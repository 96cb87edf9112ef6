// SPDX-License-Identifier: MIT
// Loaded with LD_PRELOAD in front of the C library: read() on standard input
// and write() on standard output fail with EINTR and move fewer bytes than
// asked, as slow devices and signals make them do, so that the programs'
// retry loops run on demand. Other descriptors pass through untouched.
//
// Settings, from the environment (unset means 0):
//   FAULT_READ_EINTR, FAULT_WRITE_EINTR  how many calls fail with EINTR
//   FAULT_EINTR_SPACING                  real calls let through between two
//                                        failures (0: the first calls fail)
//   FAULT_READ_MAX, FAULT_WRITE_MAX      most bytes one call moves (0: any)
//   FAULT_LOG                            file that receives, at exit, what was
//                                        done, so a test can tell the shim
//                                        was in effect, and when
//
// The log counts, for each kind of call, the calls, those interrupted and
// those shortened, and how many of either came before the last call of the
// other kind: a write hit before the last read was hit while the program
// was still reading, so the faults did not all fall on the final flush.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

long setting(const char* name)
{
    const char* text = std::getenv(name);
    return text != nullptr ? std::strtol(text, nullptr, 10) : 0;
}

struct Faults {
    long interruptions; // still to inject
    long spacing;
    std::size_t most_bytes;
    long calls = 0;
    long interrupted = 0;
    long shortened = 0;
    long hit_before_last_other = 0; // interrupted or shortened before the other kind's last call

    long hit() const { return interrupted + shortened; }

    bool interrupt_next()
    {
        long index = calls++;
        if (interrupted >= interruptions || index % (spacing + 1) != 0)
            return false;
        ++interrupted;
        return true;
    }

    // How many of size bytes the call that was let through may move.
    std::size_t limit(std::size_t size)
    {
        if (most_bytes == 0 || size <= most_bytes)
            return size;
        ++shortened;
        return most_bytes;
    }
};

Faults make_faults(const char* eintr, const char* most)
{
    return Faults{setting(eintr), setting("FAULT_EINTR_SPACING"),
                  static_cast<std::size_t>(setting(most))};
}

Faults& read_faults()
{
    static Faults faults = make_faults("FAULT_READ_EINTR", "FAULT_READ_MAX");
    return faults;
}

Faults& write_faults()
{
    static Faults faults = make_faults("FAULT_WRITE_EINTR", "FAULT_WRITE_MAX");
    return faults;
}

using ReadCall = ssize_t (*)(int, void*, std::size_t);
using WriteCall = ssize_t (*)(int, const void*, std::size_t);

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

__attribute__((destructor)) void write_log()
{
    const char* path = std::getenv("FAULT_LOG");
    if (path == nullptr)
        return;
    const Faults& r = read_faults();
    const Faults& w = write_faults();
    char text[256];
    int length =
        std::snprintf(text, sizeof text,
                      "read calls=%ld interrupted=%ld shortened=%ld before_last_write=%ld\n"
                      "write calls=%ld interrupted=%ld shortened=%ld before_last_read=%ld\n",
                      r.calls, r.interrupted, r.shortened, r.hit_before_last_other, w.calls,
                      w.interrupted, w.shortened, w.hit_before_last_other);
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || length < 0)
        return;
    real_write()(fd, text, static_cast<std::size_t>(length));
    close(fd);
}

} // namespace

extern "C" ssize_t read(int fd, void* bytes, std::size_t size)
{
    if (fd != STDIN_FILENO)
        return real_read()(fd, bytes, size);
    Faults& faults = read_faults();
    write_faults().hit_before_last_other = write_faults().hit();
    if (faults.interrupt_next()) {
        errno = EINTR;
        return -1;
    }
    return real_read()(fd, bytes, faults.limit(size));
}

extern "C" ssize_t write(int fd, const void* bytes, std::size_t size)
{
    if (fd != STDOUT_FILENO)
        return real_write()(fd, bytes, size);
    Faults& faults = write_faults();
    read_faults().hit_before_last_other = read_faults().hit();
    if (faults.interrupt_next()) {
        errno = EINTR;
        return -1;
    }
    return real_write()(fd, bytes, faults.limit(size));
}
