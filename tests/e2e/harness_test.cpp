// SPDX-License-Identifier: MIT
// The harness itself, where the programs cannot show it: a helper that a
// program leaves behind holding its output open must not keep the run
// waiting, and what the program wrote before its end must arrive.
#include "programs.h"

namespace {

// The helper writes on until the harness has closed its end of the pipe,
// then dies of SIGPIPE; a harness that waited for the end of the pipe
// would wait for the watchdog.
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
