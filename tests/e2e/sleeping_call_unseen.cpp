// SPDX-License-Identifier: MIT
// Where the system does not show what a process sleeps in: the harness
// infers a wait from the streams instead.
#include "sleeping_call.h"

namespace harness {

bool sleeping_calls_visible()
{
    return false;
}

bool sleeps_on(pid_t, int, short)
{
    return false;
}

} // namespace harness
