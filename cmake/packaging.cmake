# SPDX-License-Identifier: GPL-3.0-or-later
# Release archives, made by CPack from the install rules below:
#
#   Linux build:   cd build && cpack      -> vossik-<version>-linux-x86_64.tar.gz, vossik_<version>_amd64.deb
#   Windows build: cd build-win && cpack  -> vossik-<version>-windows-x86_64.zip
#
# The tarball and the zip hold one folder with the engine and README.md. The
# Debian package puts the engine in /usr/games, where Debian's chess engines
# live, and the README in /usr/share/doc/vossik.
#
# Each layout is its own install component, left out of a plain
# `cmake --install`, which keeps installing <prefix>/bin/vossik.

install(TARGETS vossik RUNTIME DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
install(FILES README.md DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
install(TARGETS vossik RUNTIME DESTINATION games COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES README.md DESTINATION share/doc/vossik COMPONENT deb EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME vossik)
set(CPACK_PACKAGE_VENDOR Kestrune)
set(CPACK_PACKAGE_CONTACT Kestrune)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "UCI chess engine")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vossik-${PROJECT_VERSION}-windows-x86_64)
else()
  set(CPACK_GENERATOR "TGZ;DEB")
  set(CPACK_PACKAGE_FILE_NAME vossik-${PROJECT_VERSION}-linux-x86_64)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "It plays through any front end that speaks UCI, and has console commands for use at a terminal.")
endif()

# Which component each generator packs, and where the Debian package installs.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackVossik.cmake)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/CPackVossik.cmake CONTENT [[
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_INSTALL_CMAKE_PROJECTS "@CMAKE_BINARY_DIR@;vossik;deb;/")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
  set(CPACK_INSTALL_CMAKE_PROJECTS "@CMAKE_BINARY_DIR@;vossik;archive;/")
endif()
]] @ONLY)

include(CPack)
