// SPDX-License-Identifier: MIT
// Pseudo-terminals made as a console is set: line editing and its
// extensions on, echo and output processing off.
#pragma once

#include "descriptors.h"

namespace harness {

// Opens a pseudo-terminal, both sides close-on-exec, with the settings the
// Session's comment gives.
void open_terminal(Fd& master, Fd& slave);

} // namespace harness
