# SPDX-License-Identifier: MIT
# The options each toolchain takes: warnings and code generation chosen by
# compiler, how the programs are linked, and each linker option only once
# the linker has been seen to take it.
include(CheckLinkerFlag)

add_library(project_warnings INTERFACE)
add_library(program_options INTERFACE)
target_link_libraries(program_options INTERFACE project_warnings)
if(MSVC)
  target_compile_options(project_warnings INTERFACE
    /W4 /permissive- $<$<BOOL:${WARNINGS_AS_ERRORS}>:/WX>)
  # The programs throw nothing, look up no types at run time and run one
  # thread. CMake's default /EHsc is taken out here and given back to the
  # tests and tools in their own folders.
  string(REPLACE "/EHsc" "" CMAKE_CXX_FLAGS "${CMAKE_CXX_FLAGS}")
  target_compile_options(program_options INTERFACE /EHs-c- /GR- /Zc:threadSafeInit-)
  target_compile_definitions(program_options INTERFACE _HAS_EXCEPTIONS=0)
else()
  target_compile_options(project_warnings INTERFACE
    -Wall -Wextra -Wconversion -Wsign-conversion -Wpedantic
    $<$<BOOL:${WARNINGS_AS_ERRORS}>:-Werror>)
  # Standard C++ alone: -Wpedantic shows an extension in any build, and
  # where warnings are errors (CI) -pedantic-errors fails the build on it,
  # as on every warning. A user's build, or a distribution's, goes on past a
  # diagnostic that a newer compiler adds.
  target_compile_options(program_options INTERFACE
    $<$<BOOL:${WARNINGS_AS_ERRORS}>:-pedantic-errors> -fno-exceptions -fno-rtti
    -fno-threadsafe-statics)
endif()

# Linking against only what is used: the programs need the C library alone.
# Apple's linker has no such option and never records unused libraries.
add_library(link_as_needed INTERFACE)
check_linker_flag(CXX LINKER:--as-needed LINKER_TAKES_AS_NEEDED)
if(LINKER_TAKES_AS_NEEDED)
  target_link_options(link_as_needed INTERFACE LINKER:--as-needed)
endif()

# How the two programs are linked. AUTO, the default, and OFF link them
# against the system's C library, as the system's own programs are linked,
# so that the library's security updates reach them. ON links them
# statically, so that they run on any Linux whatever its C library (the
# tarballs, the benchmarks' floor), and stops the configure where the
# toolchain cannot: a distribution may install its C and C++ libraries
# without their static archives. With MSVC, ON chooses the static runtime
# for every target of the build, since objects of both runtimes do not link
# together.
add_library(program_link INTERFACE)
string(TOUPPER "${LINK_STATIC}" link_static_choice)
set(PROGRAMS_STATIC OFF)
if(link_static_choice STREQUAL "AUTO" AND (DEBIAN_PACKAGE OR RPM_PACKAGE))
  set(link_static_reason "a Debian or RPM package links against the C library")
elseif(link_static_choice STREQUAL "AUTO")
  string(CONCAT link_static_reason "LINK_STATIC=AUTO links them against the system's C library, "
    "as the system's own programs are (LINK_STATIC=ON links them statically)")
elseif(NOT LINK_STATIC)
  set(link_static_reason "LINK_STATIC is ${LINK_STATIC}")
elseif(MSVC)
  set(PROGRAMS_STATIC ON)
  set(link_static_reason "LINK_STATIC is ${LINK_STATIC}")
  set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
elseif(APPLE)
  message(FATAL_ERROR "LINK_STATIC is ON, but macOS links no program statically: configure with -DLINK_STATIC=OFF")
else()
  check_linker_flag(CXX -static LINKER_TAKES_STATIC)
  if(NOT LINKER_TAKES_STATIC)
    message(FATAL_ERROR "LINK_STATIC is ON, but this toolchain cannot link a program with -static: "
      "install the static C and C++ libraries (glibc-static and libstdc++-static on Fedora, "
      "glibc-devel-static on openSUSE) or configure with -DLINK_STATIC=OFF")
  endif()
  set(PROGRAMS_STATIC ON)
  set(link_static_reason "LINK_STATIC is ${LINK_STATIC}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/hardening.cmake)
if(PROGRAMS_STATIC AND MSVC)
  message(STATUS "The programs are linked statically (the static runtime): ${link_static_reason}")
elseif(PROGRAMS_STATIC)
  message(STATUS "The programs are linked statically (${HARDENING_STATIC_LINK}): ${link_static_reason}")
  target_link_options(program_link INTERFACE ${HARDENING_STATIC_LINK})
else()
  message(STATUS "The programs are linked dynamically: ${link_static_reason}")
  target_link_libraries(program_link INTERFACE link_as_needed)
endif()

# What the tests, fuzz targets and tools build with, on top of the warnings:
# they throw and catch, as the compiler's default has it, and they build
# strings, where GCC 12 warns at -O3 of overlapping copies inside C++20's
# std::string that cannot happen (a false positive fixed in GCC 13).
add_library(test_options INTERFACE)
target_link_libraries(test_options INTERFACE project_warnings)
if(MSVC)
  target_compile_options(test_options INTERFACE /EHsc)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(test_options INTERFACE -Wno-restrict)
endif()
