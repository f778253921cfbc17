# Run at install time (cmake --install, cpack): the desktop entry names the final install prefix,
# so that the tool starts in the data folder where it finds "logo_ico.ico".
#   TALLY_DESKTOP_TEMPLATE  packaging/tally-config.desktop.in
#   TALLY_FINAL_PREFIX      where the files will live on the target machine
#   TALLY_STAGE_PREFIX      where they are written now (DESTDIR and CPack staging included)
#   TALLY_BINDIR TALLY_DATADIR  install dirs relative to the prefix
set(TALLY_EXEC "${TALLY_FINAL_PREFIX}/${TALLY_BINDIR}/tally-config")
set(TALLY_DATA_DIR "${TALLY_FINAL_PREFIX}/${TALLY_DATADIR}/tally-config")
set(entry "${TALLY_STAGE_PREFIX}/${TALLY_DATADIR}/applications/tally-config.desktop")
# rw-r--r--, whatever the template's permissions in the checkout.
configure_file("${TALLY_DESKTOP_TEMPLATE}" "${entry}" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "Installing: ${entry}")
