# deb.cmake - `cpack -G DEB` (scripts/package.sh runs it): the install tree under /usr as two
# Debian packages, flexfit (the programs) and python3-flexfit (the Python module), with the
# binaries stripped, the manual pages compressed, the copyright file and the changelog in each,
# and the run-time dependencies that dpkg-shlibdeps finds. The C++ library is installed by
# cmake --install alone: as Debian packages it would be a library package and its -dev package
# of its own (a shared library in the program's package has neither shlibs nor its trigger).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME flexfit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "FLEXFIT maintainers <maintainers@flexfit.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

# One package a component: install.cmake's flexfit and python.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL flexfit)
if(TARGET flexfit_python)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
set(CPACK_DEBIAN_FLEXFIT_PACKAGE_NAME flexfit)
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-flexfit)

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "form-free regression with smoothing splines")
set(CPACK_COMPONENT_FLEXFIT_DESCRIPTION "form-free regression with smoothing splines")
set(CPACK_COMPONENT_PYTHON_DESCRIPTION "smoothing splines with derivatives and bands for Python")
# Lines of the extended description stay within 79 columns (Debian adds a blank in front).
set(CPACK_DEBIAN_FLEXFIT_DESCRIPTION
    "FLEXFIT reads a text file of observations, an X value and up to 10 Y values
each. For one Y at a time it drops the missing values, merges observations
with equal X into weighted points and fits a penalized smoothing spline, with
the smoothing parameter given, chosen to reach given degrees of freedom, or
chosen by generalized or ordinary cross-validation. It estimates the curve or
one of its derivatives up to order 8, optionally with confidence limits, and
writes them to a results file. It is an interactive console program, driven
by a dialogue on standard input.")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION
    "The Python module flexfit fits the penalized smoothing splines of the
flexfit program (penalty orders 2 to 10, SPAR given or chosen by target
degrees of freedom, GCV or CV) and estimates the curve or one of its
derivatives up to order 8 with pointwise confidence limits: flexfit.smooth
takes array-likes and returns numpy arrays; flexfit.read_results reads the
program's results files.")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
# The module is built for the python3 it was compiled against and uses numpy's arrays.
if(TARGET flexfit_python)
  string(REPLACE "." ";" python_version ${FLEXFIT_PYTHON_VERSION})
  list(GET python_version 0 python_major)
  list(GET python_version 1 python_minor)
  math(EXPR python_next_minor "${python_minor} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= ${python_major}.${python_minor}~), \
python3 (<< ${python_major}.${python_next_minor}), python3-numpy")
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The accurate fits use x86-64's binary128, so the package is built for amd64 alone.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FLEXFIT_PACKAGE_RECOMMENDS "gnuplot-nox | gnuplot")

# Run on the staged tree before it is packed: the Debian-only files and the compressed pages.
set(CPACK_FLEXFIT_COMPONENTS flexfit python)
set(CPACK_FLEXFIT_PACKAGES flexfit python3-flexfit)
set(CPACK_FLEXFIT_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_FLEXFIT_STRIP ${CMAKE_STRIP})
set(CPACK_FLEXFIT_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_stage.cmake)

include(CPack)
