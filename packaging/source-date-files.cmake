# SPDX-License-Identifier: MIT
# Run by cpack once the files are in place and before it packages them
# (CPACK_PRE_BUILD_SCRIPTS): dates every one at SOURCE_DATE_EPOCH, the last
# commit's time, when that is set. rpmbuild would lower newer times to it,
# but keep older ones, which differ from one tree to another.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  file(GLOB_RECURSE entries LIST_DIRECTORIES true ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
  if(entries)
    execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${entries} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endif()
