# SPDX-License-Identifier: MIT
# The hardening of the Linux programs, as distributions harden what they
# ship: position-independent (a static PIE when linked statically), every
# relocation read-only once the program has started (full RELRO: RELRO and
# BIND_NOW), a stack that cannot be executed, and the stack protector. Each
# option is taken only once the toolchain has been seen to build with it;
# what one cannot do is said at configure time. A build with the flags of
# dpkg-buildflags (DEBIAN_PACKAGE, RPM_PACKAGE where dpkg is there) has all
# of this from them. Sets HARDENING_STATIC_LINK, the option that links the
# programs statically: -static-pie where the C library has the start file
# of a static PIE (rcrt1.o), -static where it has not.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

option(HARDEN_PROGRAMS "Build the Linux programs position-independent, with full RELRO, a stack that cannot be executed and the stack protector, where the toolchain can" ON)

set(HARDENING_STATIC_LINK -static)
if(NOT CMAKE_SYSTEM_NAME STREQUAL Linux OR MSVC OR NOT HARDEN_PROGRAMS OR BUILD_FLAGS_FROM_DPKG)
  return()
endif()

# hardening_option(KIND FLAG VARIABLE): adds FLAG to the programs' compile
# (KIND COMPILE) or link (KIND LINK) options when the toolchain takes it.
function(hardening_option kind flag variable)
  if(kind STREQUAL COMPILE)
    check_cxx_compiler_flag(${flag} ${variable})
  else()
    check_linker_flag(CXX ${flag} ${variable})
  endif()
  if(NOT ${variable})
    message(STATUS "Hardening: this toolchain does not take ${flag}")
  elseif(kind STREQUAL COMPILE)
    target_compile_options(program_options INTERFACE ${flag})
  else()
    target_link_options(program_link INTERFACE ${flag})
  endif()
endfunction()

# A distribution's flags that already choose a stack protector keep their
# choice: an option of the programs would come after them and win.
if(CMAKE_CXX_FLAGS MATCHES "(^| )-f(no-)?stack-protector")
  message(STATUS "Hardening: the stack protector as the build flags choose it")
else()
  hardening_option(COMPILE -fstack-protector-strong COMPILER_TAKES_STACK_PROTECTOR_STRONG)
endif()
hardening_option(LINK LINKER:-z,relro LINKER_TAKES_RELRO)
hardening_option(LINK LINKER:-z,now LINKER_TAKES_BIND_NOW)
hardening_option(LINK LINKER:-z,noexecstack LINKER_TAKES_NOEXECSTACK)

hardening_option(COMPILE -fPIE COMPILER_TAKES_PIE)
if(COMPILER_TAKES_PIE)
  # The check links a program of position-independent code, as the
  # programs' is.
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  if(PROGRAMS_STATIC)
    check_linker_flag(CXX -static-pie LINKER_TAKES_STATIC_PIE)
    if(LINKER_TAKES_STATIC_PIE)
      set(HARDENING_STATIC_LINK -static-pie)
    else()
      message(STATUS "Hardening: the programs are linked -static, at a fixed address: this toolchain "
        "cannot link a static PIE for ${CMAKE_SYSTEM_PROCESSOR} (a C library without rcrt1.o, its start, cannot)")
    endif()
  else()
    hardening_option(LINK -pie LINKER_TAKES_PIE)
  endif()
  unset(CMAKE_REQUIRED_FLAGS)
endif()
