# SPDX-License-Identifier: MIT
# Cross-building the macOS programs with zig's clang, which carries Darwin's
# headers and libc++: a check that they compile and link for macOS, since
# macOS itself cannot run here. ZIG_TARGET is x86_64-macos or aarch64-macos;
# ZIG names the zig executable when it is not on PATH.
set(CMAKE_SYSTEM_NAME Darwin)
set(ZIG_TARGET x86_64-macos CACHE STRING "zig's name of the target: x86_64-macos or aarch64-macos")
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${ZIG_TARGET}")
if(NOT ZIG)
  set(ZIG $ENV{ZIG})
endif()
if(NOT ZIG)
  find_program(ZIG zig REQUIRED)
endif()
# The try_compile projects see these too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZIG ZIG_TARGET)

set(CMAKE_CXX_COMPILER ${ZIG} c++ -target ${ZIG_TARGET})
set(CMAKE_C_COMPILER ${ZIG} cc -target ${ZIG_TARGET})
# A project that enables a second language (GoogleTest's) looks for the tool
# that rewrites a Mach-O file's library paths, which zig does not carry;
# LLVM's does the same work.
find_program(CMAKE_INSTALL_NAME_TOOL NAMES llvm-install-name-tool-14 llvm-install-name-tool install_name_tool REQUIRED)
# CMake learns the pointer size from a probe that passes -v to the linker,
# which zig's linker does not take; both targets are 64-bit.
set(CMAKE_SIZEOF_VOID_P 8)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
