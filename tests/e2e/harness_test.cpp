// SPDX-License-Identifier: MIT
// Tests of the harness itself, for what the programs cannot show. A helper
// process that a program leaves behind holding its output open must not
// keep the run waiting, and everything the program wrote before its end
// must arrive.
#include "programs.h"

namespace {

// The helper keeps writing until the harness closes its end of the pipe,
// and then dies of SIGPIPE. A harness that waited for the pipe to close
// would wait until the watchdog fired.
TEST(Harness, HelperHoldingTheOutputDoesNotKeepTheRunWaiting)
{
    Invocation invocation;
    invocation.command = {"/bin/sh", "-c",
                          "printf done; (while printf x; do sleep 0.1; done) 2>/dev/null &"};
    invocation.timeout = patience();
    Outcome outcome = run(invocation);
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.status(), 0);
    EXPECT_EQ(outcome.output.substr(0, 4), "done");
}

} // namespace
