# SPDX-License-Identifier: MIT
# The options each toolchain takes: warnings and code generation chosen by
# compiler, static linking where the platform has a static C library, and
# each linker option only once the linker has been seen to take it.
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
  # Standard C++ alone: an extension in the programs fails every build.
  target_compile_options(program_options INTERFACE
    -pedantic-errors -fno-exceptions -fno-rtti -fno-threadsafe-statics)
endif()

# Linking against only what is used: the programs need the C library alone.
# Apple's linker has no such option and never records unused libraries.
add_library(link_as_needed INTERFACE)
check_linker_flag(CXX LINKER:--as-needed LINKER_TAKES_AS_NEEDED)
if(LINKER_TAKES_AS_NEEDED)
  target_link_options(link_as_needed INTERFACE LINKER:--as-needed)
endif()

# How the two programs are linked: statically, so that a run maps and
# relocates nothing else; otherwise against the C library alone. With MSVC
# the static choice is the static runtime, for every target of the build,
# since objects of both runtimes do not link together.
add_library(program_link INTERFACE)
if(LINK_STATIC AND MSVC)
  set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
elseif(LINK_STATIC)
  check_linker_flag(CXX -static LINKER_TAKES_STATIC)
  if(NOT LINKER_TAKES_STATIC)
    message(FATAL_ERROR "LINK_STATIC is on, but this toolchain cannot link a program "
      "statically (no static C library?): configure with -DLINK_STATIC=OFF")
  endif()
  target_link_options(program_link INTERFACE -static)
else()
  target_link_libraries(program_link INTERFACE link_as_needed)
endif()
