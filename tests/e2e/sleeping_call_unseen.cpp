// SPDX-License-Identifier: MIT
// For systems that do not show what a process sleeps in. The harness then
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
