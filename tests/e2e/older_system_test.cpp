// SPDX-License-Identifier: MIT
// Checks that the simulated older system (older_system.cpp) is in effect.
// E2E_OLDER_SYSTEM=1 says the test program runs under it; the harness must
// then have taken every fallback. Without this check, a run meant to test
// the fallbacks could pass on the stronger ways because the simulation was
// not loaded. Built into each test program that runs under it.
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
