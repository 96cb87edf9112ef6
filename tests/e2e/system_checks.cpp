// SPDX-License-Identifier: MIT
#include "system_checks.h"

#include "descriptors.h"
#include "program_end.h"
#include "sleeping_call.h"

const SystemChecks& system_checks()
{
    // The values are matched to the fields by position, so their order must follow the
    // declarations in SystemChecks.
    static const SystemChecks found{harness::process_descriptors_work(),
                                    harness::sleeping_calls_visible(),
                                    harness::pipe_sizes_settable()};
    return found;
}
