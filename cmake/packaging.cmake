# SPDX-License-Identifier: GPL-3.0-or-later
# Installation and release archives, made by CPack from the install rules below:
#
#   Linux build:   cd build && cpack        -> vossik-<version>-linux-x86_64.tar.gz, vossik_<version>-1_amd64.deb
#   arm64 build:   cd build-arm64 && cpack  -> vossik-<version>-linux-aarch64.tar.gz, vossik_<version>-1_arm64.deb
#   Windows build: cd build-win && cpack    -> vossik-<version>-windows-x86_64.zip
#
# A plain `cmake --install` puts the engine in <prefix>/bin, the manual page
# in <prefix>/share/man/man6 and the README, doc/, CHANGELOG.md and COPYING in
# <prefix>/share/doc/vossik.
#
# The README's links lead into doc/, so wherever the README goes, doc/ (its
# Markdown files and their pictures) goes beside it.
#
# The tarball and the zip hold one folder with the engine, README.md, doc/,
# CHANGELOG.md and COPYING (COPYING.txt in the zip, for Windows' editors, with
# the MinGW-w64 runtime's notice beside it), and the tarball the manual page too. The Debian package puts the engine in
# /usr/games, where Debian's chess engines live, the manual page in
# /usr/share/man/man6, and in /usr/share/doc/vossik the README with doc/, the upstream
# changelog (changelog.gz), the package's changelog (changelog.Debian.gz) and
# the machine-readable copyright file; its lintian overrides say why the
# warnings left stand.
#
# Each archive's layout is its own install component, left out of a plain
# `cmake --install`.

set(VOSSIK_DEB_REVISION 1)

set(vossik_doc_files FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "*.jpg" PATTERN "*.svg")
install(FILES README.md CHANGELOG.md COPYING DESTINATION share/doc/vossik)
install(DIRECTORY doc/ DESTINATION share/doc/vossik/doc ${vossik_doc_files})
install(TARGETS vossik RUNTIME DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
install(FILES README.md CHANGELOG.md DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
install(DIRECTORY doc/ DESTINATION doc COMPONENT archive EXCLUDE_FROM_ALL ${vossik_doc_files})

if(WIN32)
  install(FILES COPYING DESTINATION . RENAME COPYING.txt COMPONENT archive EXCLUDE_FROM_ALL)
  # vossik.exe links the MinGW-w64 runtime statically, whose licence asks a
  # binary to carry its notice: the toolchain's copyright file goes into the
  # zip beside the engine's licence (Debian's path by default).
  set(VOSSIK_MINGW_RUNTIME_NOTICE /usr/share/doc/mingw-w64-x86-64-dev/copyright
      CACHE FILEPATH "The MinGW-w64 runtime's copyright and licence notice, for the zip")
  if(EXISTS "${VOSSIK_MINGW_RUNTIME_NOTICE}")
    install(FILES "${VOSSIK_MINGW_RUNTIME_NOTICE}" DESTINATION . RENAME COPYING.MinGW-w64-runtime.txt
            COMPONENT archive EXCLUDE_FROM_ALL)
  else()
    message(WARNING "no MinGW-w64 runtime notice at ${VOSSIK_MINGW_RUNTIME_NOTICE}: the zip will lack it")
  endif()
else()
  install(FILES COPYING DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)

  # The manual page with the version filled in, and the compressed files of
  # the Debian package (gzip -9n: best compression, no name or time stamp, so
  # that the same sources give the same bytes).
  find_program(VOSSIK_GZIP gzip REQUIRED)
  set(pkg ${CMAKE_CURRENT_BINARY_DIR}/packaging)
  configure_file(doc/vossik.6.in ${pkg}/vossik.6 @ONLY)
  set(vossik_gzipped)
  foreach(pair "${pkg}/vossik.6|vossik.6.gz" "${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md|changelog.gz"
               "${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog|changelog.Debian.gz")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    add_custom_command(OUTPUT ${pkg}/${to} COMMAND ${VOSSIK_GZIP} -9n -c ${from} > ${pkg}/${to} DEPENDS ${from}
                       VERBATIM)
    list(APPEND vossik_gzipped ${pkg}/${to})
  endforeach()
  add_custom_target(vossik_packaging_files ALL DEPENDS ${vossik_gzipped})

  install(FILES ${pkg}/vossik.6.gz DESTINATION share/man/man6)
  install(FILES ${pkg}/vossik.6 DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)

  install(TARGETS vossik RUNTIME DESTINATION games COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${pkg}/vossik.6.gz DESTINATION share/man/man6 COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES README.md ${pkg}/changelog.gz ${pkg}/changelog.Debian.gz packaging/debian/copyright
          DESTINATION share/doc/vossik COMPONENT deb EXCLUDE_FROM_ALL)
  install(DIRECTORY doc/ DESTINATION share/doc/vossik/doc COMPONENT deb EXCLUDE_FROM_ALL ${vossik_doc_files})
  install(FILES packaging/debian/lintian-overrides DESTINATION share/lintian/overrides RENAME vossik
          COMPONENT deb EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME vossik)
set(CPACK_PACKAGE_VENDOR Kestrune)
set(CPACK_PACKAGE_CONTACT "Vossik developers <vossik@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for UCI front ends and the terminal")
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
  # The processor's name as the system gives it: x86_64, aarch64.
  set(CPACK_PACKAGE_FILE_NAME vossik-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${VOSSIK_DEB_REVISION})
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    # A cross build's package is for Debian's arm64, and dpkg-shlibdeps knows
    # no arm64 C library here (the cross one is no arm64 package): the C
    # library's version comes from the engine's symbol versions at cpack time
    # (CPackVossik.cmake below; 2.34 today, what dpkg-shlibdeps finds for
    # the x86-64 package).
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    set(VOSSIK_DEB_LIBC_FROM_SYMBOLS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(VOSSIK_DEB_LIBC_FROM_SYMBOLS OFF)
  endif()
  # Lines of at most 80 characters; CPack indents them by one blank.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
Vossik plays chess through any graphical front end that speaks the UCI
protocol (and through polyglot under xboard), with pondering and a
configurable hash table. At a terminal it takes console commands to play
and take back moves, show the board, the attack maps and the move lists,
count move paths (perft) and run its benchmark.]])
endif()

# Which component each generator packs, and where the Debian package installs.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackVossik.cmake)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/CPackVossik.cmake CONTENT [[
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_INSTALL_CMAKE_PROJECTS "@CMAKE_BINARY_DIR@;vossik;deb;/")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  if(@VOSSIK_DEB_LIBC_FROM_SYMBOLS@)
    # The newest GLIBC_ version any of the engine's symbols needs.
    execute_process(COMMAND "@CMAKE_OBJDUMP@" -T "@CMAKE_BINARY_DIR@/vossik" OUTPUT_VARIABLE symbols
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "GLIBC_[0-9]+\\.[0-9]+" versions "${symbols}")
    set(libc 0)
    foreach(v IN LISTS versions)
      string(REPLACE "GLIBC_" "" v "${v}")
      if(v VERSION_GREATER libc)
        set(libc ${v})
      endif()
    endforeach()
    if(libc STREQUAL "0")
      message(FATAL_ERROR "no GLIBC_ symbol version in @CMAKE_BINARY_DIR@/vossik")
    endif()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${libc})")
  endif()
else()
  set(CPACK_INSTALL_CMAKE_PROJECTS "@CMAKE_BINARY_DIR@;vossik;archive;/")
endif()
]] @ONLY)

include(CPack)
