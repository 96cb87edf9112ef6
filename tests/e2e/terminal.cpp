// SPDX-License-Identifier: MIT
#include "terminal.h"

#include <termios.h>

// openpty's header differs: glibc and musl, macOS and NetBSD/OpenBSD, FreeBSD.
#if __has_include(<pty.h>)
#include <pty.h>
#elif __has_include(<util.h>)
#include <util.h>
#elif __has_include(<libutil.h>)
#include <libutil.h>
#else
#error "no header declares openpty"
#endif

namespace harness {

namespace {

// Signal keys stay on as on a real console: only a Ctrl-Z quoted with
// Ctrl-V reaches the program as a byte.
termios console_settings()
{
    termios settings{};
    settings.c_iflag = ICRNL;
    settings.c_oflag = 0;
    settings.c_cflag = CS8 | CREAD | CLOCAL;
    settings.c_lflag = ICANON | IEXTEN | ISIG;
    settings.c_cc[VINTR] = 0x03;
    settings.c_cc[VQUIT] = 0x1C;
    settings.c_cc[VERASE] = 0x7F;
    settings.c_cc[VKILL] = 0x15;
    settings.c_cc[VEOF] = 0x04;
    settings.c_cc[VSUSP] = 0x1A;
    settings.c_cc[VLNEXT] = 0x16;
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, B38400);
    cfsetospeed(&settings, B38400);
    return settings;
}

} // namespace

void open_terminal(Fd& master, Fd& slave)
{
    int ends[2];
    termios settings = console_settings();
    if (openpty(&ends[0], &ends[1], nullptr, &settings, nullptr) != 0)
        fail("openpty");
    master.reset(ends[0]);
    slave.reset(ends[1]);
    set_close_on_exec(master.get());
    set_close_on_exec(slave.get());
}

} // namespace harness
