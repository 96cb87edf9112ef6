// SPDX-License-Identifier: MIT
// The end-to-end harness, as the tests include it: whole runs of a program
// (run.h), step-by-step sessions on terminals and pipes (session.h), and the
// system facilities the harness found (system_checks.h).
#pragma once

#include "run.h"
#include "session.h"
#include "system_checks.h"
