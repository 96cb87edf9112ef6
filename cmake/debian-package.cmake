# SPDX-License-Identifier: MIT
# What makes the package one that Debian could ship, beside the build flags:
# the machine-readable copyright made from LICENSE, the changelog of a native
# package, the section and priority, the dependencies that dpkg-shlibdeps
# finds for the architecture the programs are built for.
find_program(GZIP_PROGRAM gzip REQUIRED)

# The changelog records each released version; the one being built must
# have its entry at the top.
set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog} ${PROJECT_SOURCE_DIR}/LICENSE)
file(STRINGS ${changelog} top LIMIT_COUNT 1)
if(NOT top MATCHES "^${CPACK_PACKAGE_NAME} \\(([^)]*)\\) ")
  message(FATAL_ERROR "${changelog} does not begin with an entry for ${CPACK_PACKAGE_NAME}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${changelog} begins with version ${CMAKE_MATCH_1}, "
    "the project is version ${PROJECT_VERSION}: add an entry for it at the top")
endif()
add_custom_command(OUTPUT changelog.gz
  # -n leaves the name and the time out, so that a rebuild gives the same bytes.
  COMMAND ${GZIP_PROGRAM} -9nc ${changelog} > changelog.gz
  DEPENDS ${changelog}
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS changelog.gz)

# The copyright file in the format of Debian's copyright-format 1.0: the
# holder from the licence's copyright line, the licence's text as the
# paragraph's body, indented one space, a blank line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*)")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDER\" above the licence text")
endif()
set(COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" text)
string(REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " text "${text}")
set(LICENSE_TEXT " ${text}")
set(PACKAGE_NAME ${CPACK_PACKAGE_NAME})
set(PACKAGE_CONTACT ${CPACK_PACKAGE_CONTACT})
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in copyright @ONLY)

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DESTINATION ${doc_dir})
# The lintian tags that do not apply, each with the reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${CPACK_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${DEBIAN_ARCHITECTURE})
# For another machine dpkg-shlibdeps reads the symbols of that machine's
# libc6, installed beside this one's (multiarch), when told the host
# architecture, which cpack passes on from this file.
configure_file(${PROJECT_SOURCE_DIR}/packaging/cpack-environment.cmake.in cpack-environment.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack-environment.cmake)
