# SPDX-License-Identifier: MIT
# What this system offers the end-to-end harness beyond POSIX, found by the
# configure step: code that uses a facility is compiled, and a test that
# needs one is registered, only where it is found. Where one is missing, the
# harness takes the portable way that every POSIX system offers.
include(CheckCXXSymbolExists)

# A program's end as a descriptor: Linux's pidfd_open (5.3 on), called by
# number.
check_cxx_symbol_exists(SYS_pidfd_open sys/syscall.h HARNESS_HAS_PIDFD_OPEN)
# The call a sleeping program waits in and the poll array it passed: Linux's
# /proc/PID/syscall, read with the call numbers, and process_vm_readv.
check_cxx_symbol_exists(process_vm_readv sys/uio.h HARNESS_HAS_PROCESS_VM_READV)
check_cxx_symbol_exists(SYS_ppoll sys/syscall.h HARNESS_HAS_SYS_PPOLL)
if(HARNESS_HAS_PROCESS_VM_READV AND HARNESS_HAS_SYS_PPOLL)
  set(HARNESS_HAS_SLEEPING_CALLS ON)
else()
  set(HARNESS_HAS_SLEEPING_CALLS OFF)
endif()
# A pipe's capacity set by the caller: Linux's F_SETPIPE_SZ.
check_cxx_symbol_exists(F_SETPIPE_SZ fcntl.h HARNESS_HAS_PIPE_SIZES)

# Loading a library into a program in front of the C library, for the
# tests' shims: each shim finds the call it stands in for with RTLD_NEXT,
# and the dynamic linker of the system's executable format takes it from
# its own variable. macOS binds a call to the library it was linked against
# unless told to look every symbol up in load order. Elsewhere (no dynamic
# linker known to preload) PRELOAD_VARIABLE stays empty and no shim is built.
check_cxx_symbol_exists(RTLD_NEXT dlfcn.h HARNESS_HAS_RTLD_NEXT)
set(PRELOAD_VARIABLE "")
set(PRELOAD_EXTRA_SETTING "")
if(HARNESS_HAS_RTLD_NEXT AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  set(PRELOAD_VARIABLE LD_PRELOAD)
elseif(HARNESS_HAS_RTLD_NEXT AND CMAKE_EXECUTABLE_FORMAT STREQUAL "MACHO")
  set(PRELOAD_VARIABLE DYLD_INSERT_LIBRARIES)
  set(PRELOAD_EXTRA_SETTING DYLD_FORCE_FLAT_NAMESPACE=1)
endif()

# The settings, for a test's ENVIRONMENT, that load library into the
# programs it starts, in out.
function(preload_settings out library)
  set(settings "${PRELOAD_VARIABLE}=${library}")
  if(PRELOAD_EXTRA_SETTING)
    list(APPEND settings "${PRELOAD_EXTRA_SETTING}")
  endif()
  set(${out} "${settings}" PARENT_SCOPE)
endfunction()

# The older system simulated (older_system.cpp) takes away what only Linux
# offers, so that the harness's fallbacks run here too: it needs the shims
# and something to take away.
if(PRELOAD_VARIABLE AND (HARNESS_HAS_PIDFD_OPEN OR HARNESS_HAS_SLEEPING_CALLS OR HARNESS_HAS_PIPE_SIZES))
  set(HARNESS_SIMULATES_OLDER_SYSTEM ON)
else()
  set(HARNESS_SIMULATES_OLDER_SYSTEM OFF)
endif()
foreach(found IN ITEMS HARNESS_HAS_PIDFD_OPEN HARNESS_HAS_PIPE_SIZES)
  if(${found})
    set(${found} ON)
  else()
    set(${found} OFF)
  endif()
endforeach()
message(STATUS "End-to-end harness: pidfd ${HARNESS_HAS_PIDFD_OPEN}, sleeping calls ${HARNESS_HAS_SLEEPING_CALLS}, "
  "pipe sizes ${HARNESS_HAS_PIPE_SIZES}, preloading '${PRELOAD_VARIABLE}', older system simulated ${HARNESS_SIMULATES_OLDER_SYSTEM}")
