# SPDX-License-Identifier: MIT
# The packages that cpack makes from the install rules: with DEBIAN_PACKAGE a
# Debian package of the programs, their manual pages, the copyright and the
# changelog; with RPM_PACKAGE an RPM of the programs, their manual pages and
# the licence; for a Windows build a ZIP of the two .exe files with the licence
# and a README.txt; with LINUX_TARBALL a tarball of the statically linked
# programs and their manual pages, to unpack and run anywhere, with the
# licence and a README at its top; otherwise a tarball of what
# `cmake --install` puts in place. Every one takes its version from project().
include(GNUInstallDirs)

option(LINUX_TARBALL "Package the statically linked programs as a tarball for any Linux distribution: LICENSE and README at its top, not in share/doc" OFF)
if(LINUX_TARBALL)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL Linux)
    message(FATAL_ERROR "LINUX_TARBALL packages programs built for Linux, not for ${CMAKE_SYSTEM_NAME}")
  endif()
  # Its programs must run on whatever C library the distribution has, or none.
  if(NOT PROGRAMS_STATIC)
    message(FATAL_ERROR "LINUX_TARBALL holds statically linked programs, which this build does not link")
  endif()
endif()

set(CPACK_PACKAGE_NAME ririvur-riravurare)
set(CPACK_PACKAGE_VENDOR "The ririvur and riravurare developers")
# Who answers for the packages: the Debian package's Maintainer and the
# contact of its copyright file, the RPM's Packager.
set(PACKAGE_MAINTAINER "${CPACK_PACKAGE_VENDOR} <ririvur@example.org>" CACHE STRING
  "Name and address of who answers for the packages, as \"NAME <ADDRESS>\"")
set(CPACK_PACKAGE_CONTACT "${PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "calorie entry dialogue and number reverser for the console, in Hungarian")
set(CPACK_PACKAGE_DESCRIPTION
  "Two small console programs that talk to a person in Hungarian written
without accents. ririvur asks for the name of a food, a quantity from 1 to 2
and the calories in 100 g of it, and judges the last two answers. riravurare
asks for numbers and prints each one read backwards and the sum of the two,
until a number that reads as 0.")

# Every package holds the programs stripped: the Linux programs with
# dh_strip's options (cmake/install-strip.cmake), the Windows ones by cpack.
set(CPACK_STRIP_FILES ON)

set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})

if(WIN32)
  # Read on Windows, where Notepad and type want CR LF and a .txt name.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  # The licence holds no @name@ for configure_file to replace.
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
    DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  # Entries in the order of their names, with the time of the last commit.
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/reproducible-zip.cmake)
elseif(DEBIAN_PACKAGE)
  include(cmake/debian-package.cmake)
elseif(RPM_PACKAGE)
  include(cmake/rpm-package.cmake)
elseif(LINUX_TARBALL)
  # The README names the pages as man/ installs them when gzip is there.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README.in README @ONLY NEWLINE_STYLE UNIX)
  install(FILES LICENSE ${CMAKE_CURRENT_BINARY_DIR}/README DESTINATION .)
  # Named after the processor the programs run on, which a cross toolchain
  # file sets, not after the one that built them.
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_GENERATOR TGZ)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/root-owned-tarball.cmake)
else()
  install(FILES LICENSE DESTINATION ${doc_dir})
  set(CPACK_GENERATOR TGZ)
endif()

include(CPack)
