# SPDX-License-Identifier: MIT
# Cross-building for 32-bit ARM Linux (ARMv7, hard float) with Debian's
# g++-12-arm-linux-gnueabihf: the machine of Raspberry Pi OS 32-bit; plain
# char is unsigned there.
set(CMAKE_SYSTEM_PROCESSOR armv7)
set(CROSS_TRIPLET arm-linux-gnueabihf)
set(CROSS_QEMU_NAME qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
