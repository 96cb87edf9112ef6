# SPDX-License-Identifier: MIT
# Run by cpack once it has made the ZIP (CPACK_POST_BUILD_SCRIPTS): makes it
# again from the same folder with its files in the order of their names,
# each dated at SOURCE_DATE_EPOCH (the last commit's time) when that is set
# and with no other time of the files, so that two builds of one commit
# give the same bytes. cpack's own ZIP takes the folder's order and the
# times of the build.
find_program(PYTHON3 python3 REQUIRED)
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  execute_process(
    COMMAND ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/reproducible-zip.py ${zip} ${CPACK_PACKAGE_FILE_NAME}
    WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
