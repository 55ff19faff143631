# install.cmake - what `cmake --install` puts under the prefix: the programs, their manual
# pages (uncompressed), share/doc/flexfit with the README, the licence and the examples, the
# C++ library (headers, static and shared libraries, CMake package and pkg-config file) and the
# Python module. Components: flexfit the programs and their documents, library the C++ library,
# python the Python module; the Debian packages are made of flexfit and of python (deb.cmake).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME flexfit)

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

# The C++ library: find_package(flexfit 1.1 CONFIG) gives flexfit::flexfit (shared) and
# flexfit::flexfit_static; pkg-config --cflags --libs flexfit gives the same.
install(TARGETS flexfit_shared flexfit_static EXPORT flexfitTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library)
install(DIRECTORY include/flexfit DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT library)
set(flexfit_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/flexfit)
install(EXPORT flexfitTargets NAMESPACE flexfit:: DESTINATION ${flexfit_cmake_dir}
        COMPONENT library)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/flexfitConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/flexfitConfig.cmake
                              INSTALL_DESTINATION ${flexfit_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/flexfitConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/flexfitConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/flexfitConfigVersion.cmake
        DESTINATION ${flexfit_cmake_dir} COMPONENT library)
file(RELATIVE_PATH flexfit_pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" flexfit_pc_to_prefix ${flexfit_pc_to_prefix})
configure_file(${CMAKE_CURRENT_LIST_DIR}/flexfit.pc.in ${CMAKE_CURRENT_BINARY_DIR}/flexfit.pc
               @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/flexfit.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT library)

# The Python module, where Debian's python3 looks: lib/python3/dist-packages/flexfit/.
if(TARGET flexfit_python)
  set(flexfit_python_dir lib/python3/dist-packages/flexfit)
  install(TARGETS flexfit_python LIBRARY DESTINATION ${flexfit_python_dir} COMPONENT python)
  install(FILES python/flexfit/__init__.py DESTINATION ${flexfit_python_dir} COMPONENT python)
endif()
