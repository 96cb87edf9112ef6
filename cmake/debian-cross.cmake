# SPDX-License-Identifier: MIT
# Cross-building for another Linux machine with Debian's cross GCC 12
# (package g++-12-CROSS_TRIPLET), for the toolchain file of that machine,
# which sets CMAKE_SYSTEM_PROCESSOR, CROSS_TRIPLET and CROSS_QEMU_NAME, then
# includes this. Programs built here run on this machine under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CROSS_TRIPLET}-gcc-12)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLET}-g++-12)

# Headers and libraries come from the cross tree alone, never from the
# build machine's; the tools that run during the build are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# What CMake and CTest run the built programs with. -L names the tree
# a dynamically linked test program finds its loader and libraries in.
find_program(CROSS_QEMU NAMES ${CROSS_QEMU_NAME}-static ${CROSS_QEMU_NAME})
set(CMAKE_CROSSCOMPILING_EMULATOR ${CROSS_QEMU} -L /usr/${CROSS_TRIPLET})
