# cmake --install, and three Debian packages through CPack (cpack -G DEB in the build directory):
# tavrin-doctor, the window, tavrin-doctor-cli, the command line without GUI libraries, and
# tavrin-doctor-catalogues, the release catalogues both read. Each install() names its package as
# its component.
include(GNUInstallDirs)

# Installing (and so CPack) builds nothing: scripts/package.sh builds the two programs and the
# compressed files alone, not every test and benchmark.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(TAVRIN_CLI_COMPONENT tavrin-doctor-cli)
set(TAVRIN_GUI_COMPONENT tavrin-doctor)
set(TAVRIN_DATA_COMPONENT tavrin-doctor-catalogues)
set(TAVRIN_INSTALLED_CATALOGUES ${CMAKE_INSTALL_DATAROOTDIR}/tavrin-doctor/catalogues)
set(TAVRIN_ICON_SIZES 16 32 48 64 128 256)

install(TARGETS tavrin-doctor-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT ${TAVRIN_CLI_COMPONENT})
if(TAVRIN_BUILD_GUI)
  install(TARGETS tavrin-doctor tavrin-doctor-assistant RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT ${TAVRIN_GUI_COMPONENT})
endif()
if(WIN32)
  return()  # the Windows programs ship in the zip of scripts/build-windows.sh
endif()

# ---- every file that states the version must state this one ------------------------------
function(tavrin_expect_version file regex)
  file(STRINGS ${file} lines REGEX "${regex}" LIMIT_COUNT 1)
  string(REGEX MATCH "${regex}" match "${lines}")
  if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${file} names version '${CMAKE_MATCH_1}', the project ${PROJECT_VERSION}")
  endif()
endfunction()
tavrin_expect_version(${PROJECT_SOURCE_DIR}/packaging/debian/changelog
                      "^tavrin-doctor \\(([0-9.]+)\\)")
tavrin_expect_version(${PROJECT_SOURCE_DIR}/resources/${TAVRIN_APPSTREAM_ID}.metainfo.xml
                      "<release version=\"([0-9.]+)\"")
foreach(page tavrin-doctor tavrin-doctor-cli tavrin-doctor-assistant)
  tavrin_expect_version(${PROJECT_SOURCE_DIR}/man/${page}.1 "\"tavrin-doctor ([0-9.]+)\"")
endforeach()

# ---- compressed as Debian wants: manual pages and the changelog ---------------------------
set(PACKAGING_OUT ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set(GZIPPED)
function(tavrin_gzip input output)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output}
                             -P ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
                     DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake VERBATIM)
  set(GZIPPED ${GZIPPED} ${output} PARENT_SCOPE)
endfunction()
file(MAKE_DIRECTORY ${PACKAGING_OUT})
tavrin_gzip(${PROJECT_SOURCE_DIR}/man/tavrin-doctor.1 ${PACKAGING_OUT}/tavrin-doctor.1.gz)
tavrin_gzip(${PROJECT_SOURCE_DIR}/man/tavrin-doctor-cli.1 ${PACKAGING_OUT}/tavrin-doctor-cli.1.gz)
tavrin_gzip(${PROJECT_SOURCE_DIR}/man/tavrin-doctor-assistant.1
            ${PACKAGING_OUT}/tavrin-doctor-assistant.1.gz)
tavrin_gzip(${PROJECT_SOURCE_DIR}/packaging/debian/changelog ${PACKAGING_OUT}/changelog.gz)
add_custom_target(packaging_files ALL DEPENDS ${GZIPPED})

# ---- what every package carries in /usr/share/doc/<package> -------------------------------
foreach(component ${TAVRIN_CLI_COMPONENT} ${TAVRIN_GUI_COMPONENT} ${TAVRIN_DATA_COMPONENT})
  if(component STREQUAL TAVRIN_GUI_COMPONENT AND NOT TAVRIN_BUILD_GUI)
    continue()
  endif()
  install(FILES packaging/debian/copyright THIRD-PARTY-NOTICES ${PACKAGING_OUT}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${component} COMPONENT ${component})
endforeach()

# ---- the players' guide, in the window's package -----------------------------------------
# The English README.md is for users of the sources (building, the window, the command line in
# short) and stays out: an installed package has the man pages instead. The Chinese guide is the players' and goes with the two windows it
# shows, its pictures beside it so that every picture it names is there. Two of its links lead
# to files the packages name otherwise: the English README (left out) and LICENSE (the
# copyright file holds the same licence).
set(TAVRIN_GUIDE ${PACKAGING_OUT}/README.zh-CN.md)
file(READ ${PROJECT_SOURCE_DIR}/README.zh-CN.md guide)
string(REPLACE "**[English](README.md)**\n\n" "" guide "${guide}")
string(REPLACE "](LICENSE)" "](copyright)" guide "${guide}")
file(WRITE ${TAVRIN_GUIDE} "${guide}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.zh-CN.md)
string(REGEX MATCHALL "\\]\\(docs/images/[^)]+\\.png\\)" guide_pictures "${guide}")
list(TRANSFORM guide_pictures REPLACE "[]()]" "")
list(TRANSFORM guide_pictures PREPEND ${PROJECT_SOURCE_DIR}/)
list(REMOVE_DUPLICATES guide_pictures)
if(TAVRIN_BUILD_GUI)
  install(FILES ${TAVRIN_GUIDE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${TAVRIN_GUI_COMPONENT}
          COMPONENT ${TAVRIN_GUI_COMPONENT})
  install(FILES ${guide_pictures}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${TAVRIN_GUI_COMPONENT}/docs/images
          COMPONENT ${TAVRIN_GUI_COMPONENT})
endif()

# ---- the command line ------------------------------------------------------------------------
install(FILES ${PACKAGING_OUT}/tavrin-doctor-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT ${TAVRIN_CLI_COMPONENT})
install(FILES packaging/bash-completion/tavrin-doctor-cli
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
        COMPONENT ${TAVRIN_CLI_COMPONENT})
install(FILES docs/catalogue-format.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${TAVRIN_CLI_COMPONENT}
        COMPONENT ${TAVRIN_CLI_COMPONENT})

# ---- the release catalogues (cmake/publisher.cmake chooses them) ---------------------------
install(FILES ${TAVRIN_SHIPPED_CATALOGUES} DESTINATION ${TAVRIN_INSTALLED_CATALOGUES}
        COMPONENT ${TAVRIN_DATA_COMPONENT})

# ---- the window: manual page, desktop entry, launcher, icons, AppStream metadata -----------
if(TAVRIN_BUILD_GUI)
  install(FILES ${PACKAGING_OUT}/tavrin-doctor.1.gz ${PACKAGING_OUT}/tavrin-doctor-assistant.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT ${TAVRIN_GUI_COMPONENT})
  # The desktop entry runs it by this path (resources/tavrin-doctor.desktop).
  install(PROGRAMS packaging/launcher/tavrin-doctor-launcher
          DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tavrin-doctor COMPONENT ${TAVRIN_GUI_COMPONENT})
  # The assistant finds the installed catalogues itself (verify::SearchCatalogues), so its entry
  # runs it directly.
  install(FILES resources/tavrin-doctor.desktop resources/tavrin-doctor-assistant.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT ${TAVRIN_GUI_COMPONENT})
  install(FILES resources/${TAVRIN_APPSTREAM_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT ${TAVRIN_GUI_COMPONENT})
  foreach(size ${TAVRIN_ICON_SIZES})
    install(FILES resources/icons/tavrin-doctor-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
            RENAME tavrin-doctor.png COMPONENT ${TAVRIN_GUI_COMPONENT})
  endforeach()
endif()

# ---- Debian packages ---------------------------------------------------------------------------
set(CPACK_PACKAGE_NAME tavrin-doctor)
set(CPACK_PACKAGE_VENDOR "tavrin-doctor developers")
set(CPACK_PACKAGE_CONTACT "tavrin-doctor developers <service@example.com>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${TAVRIN_CLI_COMPONENT} ${TAVRIN_DATA_COMPONENT})
if(TAVRIN_BUILD_GUI)
  list(APPEND CPACK_COMPONENTS_ALL ${TAVRIN_GUI_COMPONENT})
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the programs' shared libraries, per package: the command line needs only the
# C and C++ run-time libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_VERSION ${TAVRIN_PACKAGE_VERSION})
set(TAVRIN_DATA_DEPENDENCY "${TAVRIN_DATA_COMPONENT} (= ${TAVRIN_PACKAGE_VERSION})")
# libcurl is loaded when a program first goes on line, not linked, so the shared-library scan
# does not see it: named here, at least the release whose CURLOPT_PROTOCOLS_STR is used.
set(TAVRIN_CURL_DEPENDENCY "libcurl4 (>= 7.85.0)")
# Appended to each description of a sample build.
if(TAVRIN_SAMPLE_BUILD)
  set(TAVRIN_SAMPLE_NOTE "
.
SAMPLE BUILD, NOT FOR RELEASE: built without the publisher's catalogues and
contacts, it carries only the sample catalogue of release 1.0.3 and
placeholder addresses under example.com.")
else()
  set(TAVRIN_SAMPLE_NOTE "")
endif()

set(CPACK_DEBIAN_TAVRIN-DOCTOR-CLI_PACKAGE_NAME tavrin-doctor-cli)
set(CPACK_DEBIAN_TAVRIN-DOCTOR-CLI_DESCRIPTION
    "Tavrin game doctor, command line
Verifies an installation of the Tavrin game against the catalogue of its
release and names every missing, differing or unreadable file; exports and
shows release catalogues; checksums files (CRC-32) and checks them against a
list as sha256sum -c does; reads the game's crash log and gives advice.
.
This is the command-line program, for support staff and scripts, with a JSON
form of its reports. Its messages shared with the window are Chinese.${TAVRIN_SAMPLE_NOTE}")
set(CPACK_DEBIAN_TAVRIN-DOCTOR-CLI_PACKAGE_DEPENDS "${TAVRIN_DATA_DEPENDENCY}, ${TAVRIN_CURL_DEPENDENCY}")

set(CPACK_DEBIAN_TAVRIN-DOCTOR_PACKAGE_NAME tavrin-doctor)
set(CPACK_DEBIAN_TAVRIN-DOCTOR_DESCRIPTION
    "Tavrin game doctor, window
Two windows for players of the Tavrin game, with Chinese texts.
.
The assistant (tavrin-doctor-assistant) checks every file of an installation
and lists each missing, differing or unreadable one, repairs them from a
repair pack or a good copy of the game, keeping the replaced files, and
analyses the game's crash logs.
.
The small window (tavrin-doctor) works out the installed release, checks the
CRC-32 of every file against the catalogue of that release and reports the
first missing or differing file; it also exports the catalogue of an
installation and checksums single files. The desktop menu starts it in
~/.local/share/tavrin-doctor, where the installed catalogues appear and the
exported checkfile.dat goes.
.
The players' guide, in Chinese, is README.zh-CN.md in
/usr/share/doc/tavrin-doctor.${TAVRIN_SAMPLE_NOTE}")
set(CPACK_DEBIAN_TAVRIN-DOCTOR_PACKAGE_DEPENDS "${TAVRIN_DATA_DEPENDENCY}, ${TAVRIN_CURL_DEPENDENCY}")
# Every text is Chinese: without a CJK font the window shows boxes.
set(CPACK_DEBIAN_TAVRIN-DOCTOR_PACKAGE_RECOMMENDS
    "fonts-wqy-zenhei | fonts-noto-cjk, wx3.2-i18n, tavrin-doctor-cli")

set(CPACK_DEBIAN_TAVRIN-DOCTOR-CATALOGUES_PACKAGE_NAME ${TAVRIN_DATA_COMPONENT})
set(CPACK_DEBIAN_TAVRIN-DOCTOR-CATALOGUES_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_TAVRIN-DOCTOR-CATALOGUES_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_TAVRIN-DOCTOR-CATALOGUES_DESCRIPTION
    "Tavrin game doctor, release catalogues
The catalogues of the Tavrin game's releases, one file per release naming
every file of the installation with its CRC-32, in
/usr/share/tavrin-doctor/catalogues. The window and the command line of
tavrin-doctor verify an installation against them.${TAVRIN_SAMPLE_NOTE}")
include(CPack)
