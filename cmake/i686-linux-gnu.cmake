# SPDX-License-Identifier: MIT
# Cross-building for 32-bit x86 Linux with Debian's g++-12-i686-linux-gnu:
# doubles computed on the x87 unit, in 80-bit registers, as i386 does by
# default.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CROSS_TRIPLET i686-linux-gnu)
set(CROSS_QEMU_NAME qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
