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
# From the PATH alone, as a package build finds its tools.
find_program(DPKG_BUILDFLAGS dpkg-buildflags NO_CMAKE_SYSTEM_PATH)
set(deb_cppflags "")
set(deb_cxxflags "")
set(deb_ldflags "")
set(BUILD_FLAGS_FROM_DPKG OFF)
if(DPKG_BUILDFLAGS)
  set(BUILD_FLAGS_FROM_DPKG ON)
elseif(DEBIAN_PACKAGE)
  message(FATAL_ERROR "dpkg-buildflags is missing: apt-get install dpkg-dev")
else()
  message(STATUS "No dpkg-buildflags: the programs are hardened by the compiler checks alone")
  # Fortified functions need the optimiser, which a Debug build goes without.
  foreach(config IN ITEMS RELEASE RELWITHDEBINFO MINSIZEREL)
    string(APPEND CMAKE_CXX_FLAGS_${config} " -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2")
  endforeach()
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

  debian_build_flags(CPPFLAGS deb_cppflags)
  debian_build_flags(CXXFLAGS deb_cxxflags)
  debian_build_flags(LDFLAGS deb_ldflags)
endif()

# Newer dpkg releases add stack clash protection and control-flow protection
# wherever the compiler has them; an older dpkg gets them here, so that a
# package built on any release is hardened alike.
include(CheckCXXCompilerFlag)
foreach(flag IN ITEMS -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "HAVE${flag}" have)
  if(NOT deb_cxxflags MATCHES "(^| )${flag}" )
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
# optimisation that the tests and the measurements were made with.
string(APPEND CMAKE_CXX_FLAGS " ${deb_cppflags} ${deb_cxxflags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${deb_ldflags}")
if(BUILD_FLAGS_FROM_DPKG)
  message(STATUS "Build flags of dpkg-buildflags for ${DEBIAN_ARCHITECTURE}: ${deb_cppflags} ${deb_cxxflags} | ${deb_ldflags}")
else()
  message(STATUS "Build flags: ${deb_cxxflags} | ${deb_ldflags}")
endif()
