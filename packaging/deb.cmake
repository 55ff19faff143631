# deb.cmake - `cpack -G DEB` (scripts/package.sh runs it): the install tree under /usr as a
# Debian package, with the binaries stripped, the manual pages compressed, the copyright file
# and the changelog, and the run-time dependencies that dpkg-shlibdeps finds.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME flexfit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "FLEXFIT maintainers <maintainers@flexfit.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "form-free regression with smoothing splines")
# Lines of the extended description stay within 79 columns (Debian adds a blank in front).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "FLEXFIT reads a text file of observations, an X value and up to 10 Y values
each. For one Y at a time it drops the missing values, merges observations
with equal X into weighted points and fits a penalized smoothing spline, with
the smoothing parameter given, chosen to reach given degrees of freedom, or
chosen by generalized or ordinary cross-validation. It estimates the curve or
one of its derivatives up to order 8, optionally with confidence limits, and
writes them to a results file. It is an interactive console program, driven
by a dialogue on standard input.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The accurate fits use x86-64's binary128, so the package is built for amd64 alone.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnuplot-nox | gnuplot")

# Run on the staged tree before it is packed: the Debian-only files and the compressed pages.
set(CPACK_FLEXFIT_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_FLEXFIT_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_FLEXFIT_STRIP ${CMAKE_STRIP})
set(CPACK_FLEXFIT_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_stage.cmake)

include(CPack)
