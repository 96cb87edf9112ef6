# SPDX-License-Identifier: MIT
# What makes the RPM one that Fedora or openSUSE installs: the licence marked
# as such in share/licenses, the changelog made from Debian's, the
# requirements that rpmbuild finds in the programs, and the programs as cpack
# installed them, already stripped. Built from a clean tree at the time of
# the last commit (SOURCE_DATE_EPOCH), it holds the same bytes each time.
set(licence_dir ${CMAKE_INSTALL_DATAROOTDIR}/licenses/${CPACK_PACKAGE_NAME})
install(FILES LICENSE DESTINATION ${licence_dir})

# The changelog in rpm's form, newest first, from packaging/changelog:
# "* Wed Dec 16 2026 NAME <ADDRESS> - VERSION-RELEASE" over its items.
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(READ ${changelog} debian_changelog)
# A semicolon (urgency's) would split the entries of a CMake list.
string(REPLACE ";" "," debian_changelog "${debian_changelog}")
string(REGEX MATCHALL "[^\n]+ \\(([^)]+)\\)[^\n]*\n\n(  [^\n]*\n|    [^\n]*\n)+\n -- [^\n]+" entries "${debian_changelog}")
set(rpm_changelog "")
foreach(entry IN LISTS entries)
  string(REGEX MATCH "^[^ ]+ \\(([^)]+)\\)" _ "${entry}")
  set(entry_version ${CMAKE_MATCH_1})
  string(REGEX MATCH "\n -- (.+)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+)" _ "${entry}")
  set(who ${CMAKE_MATCH_1})
  set(day "${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5}")
  string(REGEX MATCHALL "\n  [^\n]*(\n    [^\n]*)*" items "${entry}")
  string(APPEND rpm_changelog "* ${day} ${who} - ${entry_version}-${CPACK_RPM_PACKAGE_RELEASE}\n")
  foreach(item IN LISTS items)
    string(REGEX REPLACE "\n +" " " item "${item}")
    string(REGEX REPLACE "^ \\* " "- " item "${item}")
    string(APPEND rpm_changelog "${item}\n")
  endforeach()
  string(APPEND rpm_changelog "\n")
endforeach()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/rpm-changelog "${rpm_changelog}")

set(CPACK_GENERATOR RPM)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/source-date-files.cmake)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Productivity")
# rpm's summary is a capitalised phrase, Debian's synopsis is not.
string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 0 1 first)
string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 1 -1 rest)
string(TOUPPER "${first}" first)
set(CPACK_RPM_PACKAGE_SUMMARY "${first}${rest}")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_CHANGELOG_FILE ${CMAKE_CURRENT_BINARY_DIR}/rpm-changelog)
set(CPACK_RPM_USER_FILELIST "%license /usr/${licence_dir}/LICENSE")
# Folders of the system, which its own packages own.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1 /usr/share/licenses)
set(CPACK_RPM_PACKAGE_AUTOREQ ON)
set(CPACK_RPM_PACKAGE_AUTOPROV OFF)
# The programs are stripped as cpack installs them; rpmbuild's own pass
# would strip them with this machine's strip and split off debugging
# information they no longer have. The build host and time are those of no machine in
# particular, so that two builds give the same bytes.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${CPACK_PACKAGE_CONTACT}
%define __os_install_post %{nil}
%define debug_package %{nil}
%define _build_id_links none
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1")
