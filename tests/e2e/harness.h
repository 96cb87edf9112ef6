// SPDX-License-Identifier: MIT
// The end-to-end harness as the tests use it: whole runs of a program
// (run.h), step-by-step sessions on consoles and pipes (session.h), and
// what the system lets the harness see of them (system_checks.h).
#pragma once

#include "run.h"
#include "session.h"
#include "system_checks.h"
