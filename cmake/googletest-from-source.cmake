# SPDX-License-Identifier: MIT
# GoogleTest built from Debian's sources (package googletest) with this
# build's compiler, for a build that finds no GoogleTest library made for its
# machine: a cross build. Included right after the top project() by naming
# this file in CMAKE_PROJECT_ririvur_riravurare_INCLUDE; every
# find_package(GTest) after that takes these targets, and nothing is
# downloaded.
include(FetchContent)
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
if(NOT EXISTS ${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${GOOGLETEST_SOURCE_DIR}: install Debian's package googletest")
endif()
# The library alone: no mocks, nothing installed with the programs.
set(BUILD_GMOCK OFF CACHE BOOL "")
set(INSTALL_GTEST OFF CACHE BOOL "")
# SYSTEM: its headers are outside this project's warnings-as-errors.
FetchContent_Declare(GTest SOURCE_DIR ${GOOGLETEST_SOURCE_DIR} SYSTEM OVERRIDE_FIND_PACKAGE)
# Made now, so that its targets can be told: the tests' speed does not hang
# on GoogleTest's, which, optimised as fully as they are, took longer to
# compile than any test.
FetchContent_MakeAvailable(GTest)
foreach(target IN ITEMS gtest gtest_main)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
endforeach()
