# install.cmake - what `cmake --install` puts under the prefix: the programs, their manual
# pages (uncompressed) and share/doc/flexfit with the README, the licence and the example.
include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS flexfit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/flexfit.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The plotting helper and its page come with their own folder; install them once they exist.
if(TARGET flexfit-plot)
  install(TARGETS flexfit-plot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/man/flexfit-plot.1)
  install(FILES man/flexfit-plot.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
