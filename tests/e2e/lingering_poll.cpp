// SPDX-License-Identifier: MIT
// Preloaded into a test program. Makes poll() behave as on a busy machine:
// a call that times out returns 30 ms late. A harness that took a poll with
// nothing ready as the end of a program's output would lose what the
// program wrote in that late window. A harness that waits on events alone
// loses nothing.
#include <dlfcn.h>
#include <poll.h>

#include <ctime>

namespace {

using PollCall = int (*)(pollfd*, nfds_t, int);

PollCall real_poll()
{
    static auto call = reinterpret_cast<PollCall>(dlsym(RTLD_NEXT, "poll"));
    return call;
}

} // namespace

extern "C" int poll(pollfd* events, nfds_t count, int timeout)
{
    int ready = real_poll()(events, count, timeout);
    if (ready == 0) {
        timespec late{0, 30 * 1000 * 1000};
        nanosleep(&late, nullptr);
    }
    return ready;
}
