# SPDX-License-Identifier: MIT
# Cross-building for 64-bit IBM Z Linux with Debian's g++-12-s390x-linux-gnu:
# big-endian, and plain char is unsigned there.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CROSS_TRIPLET s390x-linux-gnu)
set(CROSS_QEMU_NAME qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
