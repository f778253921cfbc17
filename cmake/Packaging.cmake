# Install rules and the Debian package.
#   cmake --install <build> [--prefix DIR]   the tool, the emulator, icons and the desktop entry
#   cmake --build <build> --target package   <build>/tally-config_<version>_<arch>.deb
include(GNUInstallDirs)

install(TARGETS tally-config tally-node-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Every window reads "logo_ico.ico" from the working directory: the desktop entry starts the tool
# in this folder.
set(TALLY_DATA_SUBDIR ${CMAKE_INSTALL_DATADIR}/tally-config)
install(FILES ${PROJECT_SOURCE_DIR}/logo_ico.ico DESTINATION ${TALLY_DATA_SUBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/ui/icon/lamp.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps
        RENAME tally-config.png)

# The desktop entry must name the prefix the files end up under, which is only known at install
# time (cmake --install --prefix, or /usr inside the package), so it is written then.
install(CODE "
  set(TALLY_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/packaging/tally-config.desktop.in\")
  set(TALLY_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(TALLY_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(TALLY_FINAL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(TALLY_STAGE_PREFIX \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  include(\"${PROJECT_SOURCE_DIR}/packaging/write_desktop_entry.cmake\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES
       \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/tally-config.desktop\")
")

# The operator's documentation, with the screenshots it links to.
set(TALLY_DOC_SUBDIR ${CMAKE_INSTALL_DATADIR}/doc/tally-config)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${TALLY_DOC_SUBDIR} OPTIONAL)
install(FILES ${PROJECT_SOURCE_DIR}/docs/user-guide.md DESTINATION ${TALLY_DOC_SUBDIR}/docs
        OPTIONAL)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/screenshots DESTINATION ${TALLY_DOC_SUBDIR}/docs
        FILES_MATCHING PATTERN "*.png")

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tally-config)
set(CPACK_PACKAGE_VENDOR "tally-config")
set(CPACK_PACKAGE_CONTACT "tally-config maintainers <tally-config@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configures wireless tally-light transmitters over UDP")
set(CPACK_PACKAGE_DESCRIPTION
    "tally-config finds the tally transmitters (nodes) on the local network with a broadcast on\n"
    "UDP port 5454 and sets their network address, switcher (BlackMagic ATEM or vMix), radio\n"
    "channel, receiver numbers, inputs map, lamp brightness and test mode.\n"
    "The package also holds tally-node-sim, an emulator that plays nodes on loopback.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt platform plugins (xcb, wayland) are loaded at run time, so no library scan finds them.
find_program(TALLY_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TALLY_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6widgets6, libqt6network6, libqt6gui6, libqt6core6, qt6-qpa-plugins, libstdc++6, libc6")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme")
# Only the install rules above go into the package.
set(CPACK_SOURCE_IGNORE_FILES "/build[^/]*/;/\\\\.git/")
include(CPack)
