// SPDX-License-Identifier: MIT
// Opens pseudo-terminals set up like a console: line editing and its
// extensions on, echo and output processing off.
#pragma once

#include "descriptors.h"

namespace harness {

// Opens a pseudo-terminal with both sides close-on-exec. The settings are
// described above the Session class (session.h).
void open_terminal(Fd& master, Fd& slave);

} // namespace harness
