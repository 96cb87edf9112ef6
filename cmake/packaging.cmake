# The packages that cpack makes from the install rules: a Debian package of
# the programs and their manual pages, and a ZIP of the two .exe files for a
# Windows build.
set(CPACK_PACKAGE_NAME ririvur-riravurare)
set(CPACK_PACKAGE_VENDOR "Ririvur developers")
set(CPACK_PACKAGE_CONTACT "Ririvur developers <ririvur@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "calorie entry dialogue and number reverser for the console, in Hungarian")
set(CPACK_PACKAGE_DESCRIPTION
  "Two small console programs that talk to a person in Hungarian written
without accents. ririvur asks for the name of a food, a quantity from 1 to 2
and the calories in 100 g of it, and judges the last two answers. riravurare
asks for numbers and prints each one read backwards and the sum of the two,
until a number that reads as 0.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Statically linked programs depend on nothing; dynamic ones get their
# library dependencies worked out by dpkg-shlibdeps.
if(NOT LINK_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
endif()

include(CPack)
