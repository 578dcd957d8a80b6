# The Debian package (`make package`): the install rules of packaging/ under /usr, with the
# run-time dependencies read from the built programs by dpkg-shlibdeps.
# The maintainer is the cache variable ZB_PACKAGE_MAINTAINER (packaging/CMakeLists.txt).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zemboria)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zemboria")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor of a keyword collection with formatted descriptions and pictures")
set(CPACK_PACKAGE_DESCRIPTION "Zemboria keeps a collection of entries - a key, a formatted
description and a picture - in key order, searches and prints it.
Czech and Slovak interface. Includes serverpath, which repairs where
the editor finds its data engine, and cdstool, which works on
collection files from the shell.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZB_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack calls ldconfig from the maintainer scripts for any shared object under /usr/lib, here the
# private engine in the program folder, which no ldconfig run concerns; the package goes without.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/WithoutLdconfig.cmake)
# A metric-compatible Arial, so descriptions and reports keep their sizes on every machine.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
include(CPack)
