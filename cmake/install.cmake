# Installing: the programs in bin/, the assets under share/vantorra/ (found from the installed
# programs), the desktop entry and icon, the server's example settings and its systemd unit.
include(GNUInstallDirs)
install(TARGETS vantorra vantorra-sim vantorra-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vantorra/assets
        PATTERN "*.py" EXCLUDE
        PATTERN "art/test" EXCLUDE)
install(FILES packaging/vantorra.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES assets/art/icon/vantorra.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES assets/config/backend.json DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/vantorra)
# The unit names the installed paths, so it is written at install time, for the prefix given then.
install(CODE "
  set(VT_BIN_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(VT_CONF_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR}/vantorra\")
  set(VT_DOC_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/vantorra-server.service.in\" \"${PROJECT_BINARY_DIR}/vantorra-server.service\" @ONLY)
")
install(FILES ${PROJECT_BINARY_DIR}/vantorra-server.service DESTINATION lib/systemd/system)
