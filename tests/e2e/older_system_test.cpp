// SPDX-License-Identifier: MIT
// Told by E2E_OLDER_SYSTEM=1 that it runs under the older system which
// older_system.cpp makes this process see, the harness must have taken every
// fallback: runs meant to prove the fallbacks cannot then pass on the
// stronger checks because the simulation was left out. Built into each test
// program that runs under it.
#include <gtest/gtest.h>

#include <cstdlib>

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

} // namespace
