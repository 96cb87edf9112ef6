# SPDX-License-Identifier: MIT
# Run by cpack once it has made the ZIP (CPACK_POST_BUILD_SCRIPTS): makes it
# again from the same folder with its files in the order of their names and
# every one dated at SOURCE_DATE_EPOCH (the last commit's time) when that is
# set, so that two builds of one commit give the same bytes. cpack's own
# ZIP takes the order of the folder and the time of the build.
file(GLOB_RECURSE entries RELATIVE ${CPACK_TOPLEVEL_DIRECTORY} ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}/*)
list(SORT entries)
# string(TIMESTAMP) gives SOURCE_DATE_EPOCH's time when that is set; the
# ZIP's own times are local, so the local time is UTC.
set(mtime)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP epoch "%Y-%m-%d %H:%M:%S UTC" UTC)
  set(mtime "--mtime=${epoch}")
endif()
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE ${zip})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${mtime} ${entries}
    WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
