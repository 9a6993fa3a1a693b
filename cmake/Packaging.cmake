# The Debian package, made with CPack: `make dist` (scripts/dist.sh).
include(GNUInstallDirs)

# Man pages, compressed as Debian wants them.
set(VERSION ${PROJECT_VERSION})
foreach(page kestrova kestrova-setup kestrova-jobs kestrova-cli)
  configure_file(${PROJECT_SOURCE_DIR}/docs/${page}.1 ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.1.gz
    COMMAND gzip -9nf -k ${PROJECT_BINARY_DIR}/man/${page}.1
    DEPENDS ${PROJECT_BINARY_DIR}/man/${page}.1)
  list(APPEND man_pages ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
endforeach()

# Debian's copyright file and changelog (a native package's: changelog.gz).
set(doc ${PROJECT_BINARY_DIR}/doc)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
string(REGEX REPLACE "\n\n" "\n.\n" license_paragraphs "${license_text}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" license_indented "${license_paragraphs}")
file(WRITE ${doc}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: kestrova

Files: *
Copyright: 2026 The Kestrova developers
License: Expat
 ${license_indented}")
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${doc}/changelog
"kestrova (${PROJECT_VERSION}) stable; urgency=medium

  * Release ${PROJECT_VERSION}.

 -- Kestrova developers <developers@kestrova.org>  ${changelog_date}
")
add_custom_command(OUTPUT ${doc}/changelog.gz
  COMMAND gzip -9nf -k ${doc}/changelog
  DEPENDS ${doc}/changelog)
add_custom_target(kestrova_package_docs ALL DEPENDS ${man_pages} ${doc}/changelog.gz)

install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${doc}/copyright ${doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrova)
install(FILES ${PROJECT_SOURCE_DIR}/examples/挂轮库.txt ${PROJECT_SOURCE_DIR}/examples/机床.toml
              ${PROJECT_SOURCE_DIR}/examples/工件清单.csv DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrova/examples)
# The browser's page, built by `make web` before the package.
set(KESTROVA_WEB_PAGE ${PROJECT_SOURCE_DIR}/build-web/kestrova.html CACHE FILEPATH "kestrova.html, from make web")
if(NOT EXISTS ${KESTROVA_WEB_PAGE})
  message(FATAL_ERROR "${KESTROVA_WEB_PAGE} is missing: run make web first")
endif()
install(FILES ${KESTROVA_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrova)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME kestrova)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_PACKAGE_VENDOR "Kestrova")
set(CPACK_PACKAGE_CONTACT "Kestrova developers <developers@kestrova.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "change-gear calculator for gear hobbing")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Finds the four change gears a2, b2, c2, d2 of a hobbing machine's
differential whose ratio comes closest to C*sin(beta)/(mn*K), from the
tooth counts a shop has, and appends a Chinese report to Marlune.txt.
Also finds the exact index train with the differential from a machine's one
box of change gears, and writes a set-up sheet with the trains drawn to scale,
or an overview of a whole job list with the gears worth buying.
Includes the windows kestrova, kestrova-setup and kestrova-jobs and the
terminal program kestrova-cli.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_SOURCE_DIR}/dist)
# Only the program's own files: no development files of the libraries.
set(CPACK_COMPONENTS_ALL Unspecified)
include(CPack)
