# SPDX-License-Identifier: MIT
# Finds what this system offers the end-to-end harness beyond POSIX. Code
# that uses a facility is compiled, and a test that needs one is registered,
# only where the facility is found. Where one is missing, the harness takes
# a portable way that every POSIX system offers.
include(CheckCXXSymbolExists)

# A program's end as a descriptor: Linux's pidfd_open (5.3 and later),
# called by its system call number.
check_cxx_symbol_exists(SYS_pidfd_open sys/syscall.h HARNESS_HAS_PIDFD_OPEN)
# The call a sleeping program waits in, and the poll array it passed:
# Linux's /proc/PID/syscall, read with the system call numbers, and
# process_vm_readv.
check_cxx_symbol_exists(process_vm_readv sys/uio.h HARNESS_HAS_PROCESS_VM_READV)
check_cxx_symbol_exists(SYS_ppoll sys/syscall.h HARNESS_HAS_SYS_PPOLL)
if(HARNESS_HAS_PROCESS_VM_READV AND HARNESS_HAS_SYS_PPOLL)
  set(HARNESS_HAS_SLEEPING_CALLS ON)
else()
  set(HARNESS_HAS_SLEEPING_CALLS OFF)
endif()
# Setting a pipe's capacity: Linux's F_SETPIPE_SZ.
check_cxx_symbol_exists(F_SETPIPE_SZ fcntl.h HARNESS_HAS_PIPE_SIZES)

# Loading a library into a program ahead of the C library, for the tests'
# shims. Each shim finds the real call it replaces with RTLD_NEXT. Each
# executable format's dynamic linker reads the library from its own
# environment variable. macOS binds a call to the library it was linked
# against unless told to look every symbol up in load order. Where no
# dynamic linker is known to preload, PRELOAD_VARIABLE stays empty and no
# shim is built.
check_cxx_symbol_exists(RTLD_NEXT dlfcn.h HARNESS_HAS_RTLD_NEXT)
set(PRELOAD_VARIABLE "")
set(PRELOAD_EXTRA_SETTING "")
if(HARNESS_HAS_RTLD_NEXT AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  set(PRELOAD_VARIABLE LD_PRELOAD)
elseif(HARNESS_HAS_RTLD_NEXT AND CMAKE_EXECUTABLE_FORMAT STREQUAL "MACHO")
  set(PRELOAD_VARIABLE DYLD_INSERT_LIBRARIES)
  set(PRELOAD_EXTRA_SETTING DYLD_FORCE_FLAT_NAMESPACE=1)
endif()

# Sets out to the settings, for a test's ENVIRONMENT property, that load
# library into the programs the test starts.
function(preload_settings out library)
  set(settings "${PRELOAD_VARIABLE}=${library}")
  if(PRELOAD_EXTRA_SETTING)
    list(APPEND settings "${PRELOAD_EXTRA_SETTING}")
  endif()
  set(${out} "${settings}" PARENT_SCOPE)
endfunction()

# The simulated older system (older_system.cpp) hides what only Linux
# offers, so that the harness's fallbacks run here too. It needs preloading,
# and at least one facility to hide.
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
