# SPDX-License-Identifier: MIT
# The flags with which Debian builds the programs it ships: dpkg-buildflags
# with every hardening feature on (PIE, full RELRO with BIND_NOW, the strong
# stack protector, fortified functions, format checks), for the Debian
# architecture the programs are built for (DEBIAN_ARCHITECTURE, from the
# toolchain's processor) and taken from the build machine's dpkg, so that
# they follow that architecture and the release. DEB_*_APPEND and
# DEB_*_STRIP in the environment adjust them as they would in a package's
# debian/rules.
# Where dpkg-buildflags is missing (Fedora, openSUSE), an RPM's programs
# get the same hardening from the compiler checks of cmake/hardening.cmake,
# and fortified functions, stack clash protection and control-flow
# protection from those below.
# A fortify level or a stack protector that the build flags already choose
# (a distribution's CXXFLAGS, and its CPPFLAGS where CMake or its packaging
# tool folds them in) stays: the build adds none of its own and leaves out
# dpkg-buildflags' of that kind. Either would come after the distribution's
# on the compile line and win: Fedora's _FORTIFY_SOURCE=3 would become 2.
# From the PATH alone, as a package build finds its tools.
find_program(DPKG_BUILDFLAGS dpkg-buildflags NO_CMAKE_SYSTEM_PATH)
set(deb_cppflags "")
set(deb_cxxflags "")
set(deb_ldflags "")
set(fortify_flag "-[DU]_FORTIFY_SOURCE(=[0-9]+)?")
set(kinds_chosen_by_flags "")
foreach(kind IN ITEMS "${fortify_flag}" "-f(no-)?stack-protector(-[a-z]+)?")
  if(CMAKE_CXX_FLAGS MATCHES "(^|[ ,])${kind}")
    list(APPEND kinds_chosen_by_flags "${kind}")
  endif()
endforeach()
set(BUILD_FLAGS_FROM_DPKG OFF)
if(DPKG_BUILDFLAGS)
  set(BUILD_FLAGS_FROM_DPKG ON)
elseif(DEBIAN_PACKAGE)
  message(FATAL_ERROR "dpkg-buildflags is missing: apt-get install dpkg-dev")
else()
  message(STATUS "No dpkg-buildflags: the programs are hardened by the compiler checks alone")
  # Fortified functions need the optimiser, which a Debug build goes without.
  if(NOT CMAKE_CXX_FLAGS MATCHES "(^|[ ,])${fortify_flag}")
    foreach(config IN ITEMS RELEASE RELWITHDEBINFO MINSIZEREL)
      string(APPEND CMAKE_CXX_FLAGS_${config} " -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2")
    endforeach()
  endif()
endif()

if(BUILD_FLAGS_FROM_DPKG)
  # Debian's names of the machines that toolchain files name by processor.
  if(CMAKE_CROSSCOMPILING)
    set(debian_architectures x86_64=amd64 aarch64=arm64 armv7=armhf i686=i386 s390x=s390x)
    list(FILTER debian_architectures INCLUDE REGEX "^${CMAKE_SYSTEM_PROCESSOR}=")
    string(REGEX REPLACE ".*=" "" debian_architecture "${debian_architectures}")
  else()
    execute_process(COMMAND dpkg --print-architecture
      OUTPUT_VARIABLE debian_architecture OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(DEBIAN_ARCHITECTURE "${debian_architecture}" CACHE STRING
    "Debian's name of the machine the programs are built for (amd64, arm64, armhf, i386)")
  if(NOT DEBIAN_ARCHITECTURE)
    message(FATAL_ERROR "No Debian architecture for processor ${CMAKE_SYSTEM_PROCESSOR}: set DEBIAN_ARCHITECTURE")
  endif()

  # Run from the source folder, so that its path is mapped to "." in the debug
  # information and the programs do not depend on where they were built.
  function(debian_build_flags name out)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              DEB_HOST_ARCH=${DEBIAN_ARCHITECTURE} ${DPKG_BUILDFLAGS} --get ${name}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags
      ERROR_QUIET
      OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    set(${out} "${flags}" PARENT_SCOPE)
  endfunction()

  # without_chosen_kinds(VARIABLE): drops from the flags in VARIABLE those
  # of a kind that the build flags already choose.
  function(without_chosen_kinds variable)
    separate_arguments(flags UNIX_COMMAND "${${variable}}")
    foreach(kind IN LISTS kinds_chosen_by_flags)
      list(FILTER flags EXCLUDE REGEX "^${kind}$")
    endforeach()
    list(JOIN flags " " flags)
    set(${variable} "${flags}" PARENT_SCOPE)
  endfunction()

  debian_build_flags(CPPFLAGS deb_cppflags)
  debian_build_flags(CXXFLAGS deb_cxxflags)
  debian_build_flags(LDFLAGS deb_ldflags)
  without_chosen_kinds(deb_cppflags)
  without_chosen_kinds(deb_cxxflags)

  # DEB_BUILD_OPTIONS=noopt makes dpkg-buildflags give -O0, which must stay
  # the last level on the compile line: the build type's own level and
  # link-time optimisation are left out.
  if(deb_cxxflags MATCHES "(^| )-O0( |$)")
    foreach(config IN ITEMS DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
      string(REGEX REPLACE "(^| )-O[^ ]*" "" CMAKE_CXX_FLAGS_${config} "${CMAKE_CXX_FLAGS_${config}}")
    endforeach()
    set(LINK_TIME_OPTIMIZATION OFF)
    message(STATUS "DEB_BUILD_OPTIONS=noopt: the programs are built unoptimised, without link-time optimisation")
  endif()
endif()

# Newer dpkg releases add stack clash protection and control-flow protection
# wherever the compiler has them; an older dpkg gets them here, so that a
# package built on any release is hardened alike.
include(CheckCXXCompilerFlag)
foreach(flag IN ITEMS -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "HAVE${flag}" have)
  if(NOT "${CMAKE_CXX_FLAGS} ${deb_cxxflags}" MATCHES "(^| )${flag}")
    check_cxx_compiler_flag(${flag} ${have})
    if(${have})
      string(APPEND deb_cxxflags " ${flag}")
    endif()
  endif()
endforeach()

# The helpers that the compiler calls for arithmetic the machine lacks (on
# ARMv7, a 64-bit integer to a double) come from libgcc's static archive,
# so that on every machine the programs need the C library alone.
string(APPEND deb_ldflags " -static-libgcc")

# The build type's flags come after these: the programs keep the
# optimisation that the tests and the measurements were made with, unless
# noopt (above) took the build type's level out.
string(APPEND CMAKE_CXX_FLAGS " ${deb_cppflags} ${deb_cxxflags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${deb_ldflags}")
if(BUILD_FLAGS_FROM_DPKG)
  message(STATUS "Build flags of dpkg-buildflags for ${DEBIAN_ARCHITECTURE}: ${deb_cppflags} ${deb_cxxflags} | ${deb_ldflags}")
else()
  message(STATUS "Build flags: ${deb_cxxflags} | ${deb_ldflags}")
endif()
