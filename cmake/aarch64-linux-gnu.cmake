# SPDX-License-Identifier: MIT
# Cross-building for 64-bit ARM Linux with Debian's g++-12-aarch64-linux-gnu:
# the machine of Raspberry Pi OS 64-bit, ARM laptops and servers, and Linux
# on Apple silicon; plain char is unsigned there.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CROSS_TRIPLET aarch64-linux-gnu)
set(CROSS_QEMU_NAME qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
