# SPDX-License-Identifier: MIT
# Installing strips nothing unless asked: `cmake --install` puts the programs
# in place as they were built, debugging information and all, so that a
# distribution's own build can split it off into its debug package.
# `cmake --install --strip`, and cpack for the project's own packages
# (CPACK_STRIP_FILES), strip the Linux programs once, with the options of
# Debian's dh_strip: no symbols but those the dynamic linker needs, and no
# compiler identification. DEB_BUILD_OPTIONS=nostrip at install time keeps
# them whole, as dh_strip does. Included before the programs' folders, so
# that its first rule runs before theirs (CMake's own strip, which has no
# options of its own) and its last after.
if(NOT CMAKE_SYSTEM_NAME STREQUAL Linux OR NOT CMAKE_STRIP)
  return()
endif()

install(CODE [[
set(strip_programs "${CMAKE_INSTALL_DO_STRIP}")
if("$ENV{DEB_BUILD_OPTIONS}" MATCHES "(^|[ ,])nostrip([ ,]|$)")
  set(strip_programs "")
endif()
# The programs' own rules would strip them with no options: the rule
# below does it instead. (cmake --install sets the variable as a cache
# entry, which this one hides.)
set(CMAKE_INSTALL_DO_STRIP "")
]])

function(install_strip_programs)
  # Where the programs were installed, as install(TARGETS) puts them: an
  # absolute CMAKE_INSTALL_BINDIR (GNUInstallDirs takes one) as it is, a
  # relative one under the prefix given at install time. DESTDIR is put in
  # front of either.
  if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    set(bindir "${CMAKE_INSTALL_BINDIR}")
  else()
    set(bindir "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
  endif()
  foreach(program IN ITEMS ririvur riravurare)
    install(CODE "if(strip_programs)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
    --remove-section=.note --strip-unneeded
    \"\$ENV{DESTDIR}${bindir}/$<TARGET_FILE_NAME:${program}>\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()")
  endforeach()
  install(CODE [[set(CMAKE_INSTALL_DO_STRIP "${strip_programs}")]])
endfunction()
cmake_language(DEFER CALL install_strip_programs)
