# SPDX-License-Identifier: MIT
# Run by cpack once it has made the tarball (CPACK_POST_BUILD_SCRIPTS): makes
# it again from the same folder with every entry owned by root, writable by
# its owner alone and readable by all, whoever built it with whatever umask.
# CPack before CMake 4.3 gives the entries the builder's owner, and tar,
# unpacking as root, hands the files to that user id. GNU tar, sorting by
# name, also gives the folder itself an entry and the same order each time;
# with SOURCE_DATE_EPOCH set (the last commit's time) every entry is dated
# then, and gzip -n leaves its own time out, so that two builds of one
# commit give the same bytes.
find_program(TAR_PROGRAM tar REQUIRED)
set(mtime)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(mtime --mtime=@$ENV{SOURCE_DATE_EPOCH})
endif()
foreach(tarball IN LISTS CPACK_PACKAGE_FILES)
  execute_process(
    COMMAND ${TAR_PROGRAM} --create --use-compress-program=gzip\ -9n --file ${tarball} --sort=name
      --owner=root:0 --group=root:0 --mode=u+rwX,go=rX ${mtime} ${CPACK_PACKAGE_FILE_NAME}
    WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
