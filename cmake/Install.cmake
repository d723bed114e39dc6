# What `cmake --install` puts under the prefix, and the Debian package CPack
# makes of it (`cpack -G DEB` in the build folder):
#   bin/                      the program, the path-loss server (the program
#                             starts it from its own folder) and the field program
#   libexec/orbalyx/          the command-line builders of station, census,
#                             licence and base-map data, and the path-loss
#                             server's program with windows
#   share/man/man1/           the manual pages of the programs in bin/
#   share/orbalyx/            every shipped data folder, in the layout the
#                             program reads from data/ in the source tree, with
#                             the files the build makes from shipped sources
#   share/orbalyx/doc/        the README (its builder paths those of the
#                             prefix) and its pictures (Help > Contents)
#   share/applications/, share/icons/hicolor/   the desktop entry and icon
#   share/mime/packages/      the job files' types (shared-mime-info)
#   lib/systemd/user/         the path-loss server's user unit, naming the
#                             server of the prefix
# The builders' own inputs (the census and base-map sources, which the build
# has turned into shipped databases) and the developers' documents stay out.
include(GNUInstallDirs)
install(CODE "set(ORBALYX_UNIT_SOURCE \"${CMAKE_SOURCE_DIR}/data/systemd/quellbox01.service\")")

install(TARGETS orbalyx Quellbox01 ptpfield RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS stationdb censusdb ulsdb basemap Quellbox01-windows
        RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/orbalyx)
# The build tree's paths compiled into them (platform/tools/BuildTreePaths.h)
# emptied in the installed copies.
install(CODE "set(ORBALYX_EMPTY_PATHS \"${CMAKE_SOURCE_DIR}/cmake/EmptyBuildTreePaths.cmake\")")
set(_orbalyx_libexec "${CMAKE_INSTALL_LIBEXECDIR}/orbalyx")
foreach(program IN ITEMS ${CMAKE_INSTALL_BINDIR}/orbalyx ${CMAKE_INSTALL_BINDIR}/Quellbox01 ${CMAKE_INSTALL_BINDIR}/ptpfield
                         ${_orbalyx_libexec}/stationdb ${_orbalyx_libexec}/censusdb ${_orbalyx_libexec}/ulsdb
                         ${_orbalyx_libexec}/basemap ${_orbalyx_libexec}/Quellbox01-windows)
  install(CODE "execute_process(COMMAND \"\${CMAKE_COMMAND}\" \"-DPROGRAM=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program}\"
                                        -P \"\${ORBALYX_EMPTY_PATHS}\" RESULT_VARIABLE emptied)
                if(NOT emptied EQUAL 0)
                  message(FATAL_ERROR \"the build tree's paths of ${program} were not emptied\")
                endif()")
endforeach()

# The manual pages of doc/man, with the prefix the install puts the program in
# where a page names an installed file (written "<prefix>" in doc/man, in roff:
# a hyphen of the prefix is "\-", a backslash "\e"), compressed as Debian asks
# (gzip -9n: no name or time stamp, so the same page gives the same bytes).
install(CODE "set(ORBALYX_MAN_SOURCE \"${CMAKE_SOURCE_DIR}/doc/man\")")
install(CODE [[
  set(mandir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/man/man1")
  file(MAKE_DIRECTORY "${mandir}")
  file(GLOB pages "${ORBALYX_MAN_SOURCE}/*.1")
  string(REPLACE "\\" "\\e" roff_prefix "${CMAKE_INSTALL_PREFIX}")
  string(REPLACE "-" "\\-" roff_prefix "${roff_prefix}")
  foreach(page IN LISTS pages)
    get_filename_component(name "${page}" NAME)
    file(READ "${page}" text)
    string(REPLACE "<prefix>" "${roff_prefix}" text "${text}")
    set(filled "${mandir}/${name}")
    file(WRITE "${filled}" "${text}")
    execute_process(COMMAND gzip -9nf "${filled}" RESULT_VARIABLE gzipped)
    if(NOT gzipped EQUAL 0)
      message(FATAL_ERROR "the manual page ${name} could not be compressed")
    endif()
  endforeach()
]])

# The source tree's data/, then what the build made from it in the build's
# data/ (the census, base-map, population, licence and CDBS databases).
install(DIRECTORY "${CMAKE_SOURCE_DIR}/data/" DESTINATION ${CMAKE_INSTALL_DATADIR}/orbalyx
        REGEX "/(census|basemap)/source$" EXCLUDE
        REGEX "/systemd$" EXCLUDE
        REGEX "/README\\.md$" EXCLUDE)
install(DIRECTORY "${ORBALYX_BUILT_DATA_DIR}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/orbalyx)
# Each data folder's README is a user's (packaging/readme/<folder>.md: what
# the folder holds, its source and licence); the READMEs of data/ are the
# developers' (how the files are made and checked).
file(GLOB _orbalyx_readmes "${CMAKE_SOURCE_DIR}/packaging/readme/*.md")
foreach(readme IN LISTS _orbalyx_readmes)
  get_filename_component(folder "${readme}" NAME_WE)
  if(folder STREQUAL "top")
    set(folder "")
  endif()
  install(FILES "${readme}" DESTINATION ${CMAKE_INSTALL_DATADIR}/orbalyx/${folder} RENAME README.md)
endforeach()

install(FILES "${CMAKE_SOURCE_DIR}/packaging/orbalyx.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The job files' types, which the desktop entry opens (the desktop's file
# type database is brought up to date by the package manager's trigger).
install(FILES "${CMAKE_SOURCE_DIR}/packaging/orbalyx-mime.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME orbalyx.xml)
# The program's AppStream entry, by which software centres list it (its id the
# reverse of the program's web domain; it names the desktop entry above).
install(FILES "${CMAKE_SOURCE_DIR}/packaging/example.zorvane.orbalyx.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The unit names the server where this install puts it (the prefix is known
# only as the install runs: cmake --install --prefix, or the package's /usr).
install(CODE [[
  file(READ "${ORBALYX_UNIT_SOURCE}" unit)
  string(REPLACE "%h/.local/bin/Quellbox01" "${CMAKE_INSTALL_PREFIX}/bin/Quellbox01" unit "${unit}")
  string(REGEX REPLACE "\n# Adjust ExecStart[^\n]*" "" unit "${unit}")
  string(REGEX REPLACE "\n# Install: [^\n]*" "\n# Enable: systemctl --user enable --now quellbox01" unit "${unit}")
  file(WRITE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/systemd/user/quellbox01.service" "${unit}")
]])
install(FILES "${CMAKE_SOURCE_DIR}/packaging/orbalyx.svg"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian's documents of the package: the terms of the program and of each
# shipped data source, and the package's changelog (compressed as Debian asks).
install(FILES "${CMAKE_SOURCE_DIR}/packaging/copyright" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orbalyx)
install(CODE "set(ORBALYX_CHANGELOG \"${CMAKE_SOURCE_DIR}/packaging/changelog\")")
install(CODE [[
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/doc/orbalyx")
  execute_process(COMMAND gzip -9nc "${ORBALYX_CHANGELOG}"
                  OUTPUT_FILE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/doc/orbalyx/changelog.gz"
                  RESULT_VARIABLE gzipped)
  if(NOT gzipped EQUAL 0)
    message(FATAL_ERROR "the package changelog could not be compressed")
  endif()
]])

set(CPACK_PACKAGE_NAME orbalyx)
set(CPACK_PACKAGE_VENDOR "Orbalyx developers")
# The package's maintainer address is a setting: a packager names their own.
set(ORBALYX_PACKAGE_MAINTAINER "Orbalyx developers <maintainers@users.noreply.c-seed-3708c22e.example>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${ORBALYX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORBALYX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Broadcast station allocation and interference studies under the FCC rules")
set(CPACK_PACKAGE_DESCRIPTION "Orbalyx is a desktop engineering system for FM, TV and AM broadcast
allocation studies under the FCC rules: minimum-separation clearances
(47 CFR 73.207 and 73.215), contours, channel searches, terrain and HAAT,
Longley-Rice path-loss coverage and census population, all on a map.
It ships FCC station data, NADCON datum-shift grids, SRTM terrain tiles
and Census population data, and a path-loss server that works a job queue
on one machine or a cluster.")
# Debian installs programs stripped (their debug information belongs in a
# package of its own).
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY orbalyx)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The shared libraries the programs link name their Debian packages
# (dpkg-shlibdeps): the run-time halves of what scripts/install-deps installs.
# Qt's window-system plugins and the font the drawings use are loaded, not
# linked, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core")
include(CPack)
