// SPDX-License-Identifier: MIT
#include "terminal.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>

namespace harness {

namespace {

// Returns the console settings. Signal keys stay on, as on a real console,
// so a Ctrl-Z reaches the program as a byte only when quoted with Ctrl-V.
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

// Uses the POSIX calls, which work the same on every system. The slave is
// unlocked and opened by name, and does not become this process's
// controlling terminal.
void open_terminal(Fd& master, Fd& slave)
{
    master.reset(posix_openpt(O_RDWR | O_NOCTTY));
    if (master.get() < 0)
        fail("posix_openpt");
    set_close_on_exec(master.get());
    if (grantpt(master.get()) != 0 || unlockpt(master.get()) != 0)
        fail("grantpt");
    const char* name = ptsname(master.get());
    if (name == nullptr)
        fail("ptsname");
    slave.reset(open_or_fail(name, O_RDWR | O_NOCTTY));
    termios settings = console_settings();
    if (tcsetattr(slave.get(), TCSANOW, &settings) != 0)
        fail("tcsetattr");
}

} // namespace harness
