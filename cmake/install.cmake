# cmake --install and a .deb through CPack (cpack -G DEB in the build directory).
include(GNUInstallDirs)
install(TARGETS tavrin-doctor-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TAVRIN_BUILD_GUI)
  install(TARGETS tavrin-doctor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(NOT WIN32)
  install(FILES resources/tavrin-doctor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES resources/sample.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps
          RENAME tavrin-doctor.xpm)
endif()
install(FILES README.md docs/catalogue-format.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME tavrin-doctor)
set(CPACK_PACKAGE_VENDOR "tavrin-doctor developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Installation verifier and crash-log doctor for the Tavrin game")
set(CPACK_PACKAGE_CONTACT "tavrin-doctor developers <service@example.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Every text is Chinese: without a CJK font the window shows boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-zenhei | fonts-noto-cjk")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
