# deb_stage.cmake - run by cpack on the staged trees just before the Debian packages are packed:
# puts the licence into usr/share/doc/PACKAGE/copyright (instead of flexfit's LICENSE) beside
# changelog.gz in each package, compresses the manual pages, and drops the sections that
# stripping leaves, as Debian wants them. Each component is staged in a folder of its own.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "failed: ${ARGN}")
  endif()
endfunction()

# The changelog's latest entry must be the version being packed.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^flexfit \\(${CPACK_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${latest}', not version "
                      "${CPACK_PACKAGE_VERSION}: add an entry for it")
endif()

# component -> package: install.cmake's components, deb.cmake's names.
foreach(component package IN ZIP_LISTS CPACK_FLEXFIT_COMPONENTS CPACK_FLEXFIT_PACKAGES)
  set(stage ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX})
  if(NOT IS_DIRECTORY ${stage})
    continue()
  endif()
  set(doc ${stage}/share/doc/${package})
  file(REMOVE ${doc}/LICENSE)
  file(COPY ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_CURRENT_LIST_DIR}/changelog
       DESTINATION ${doc} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

  # gzip -9n: best compression, and no file name or time stamp inside.
  file(GLOB pages ${stage}/${CPACK_FLEXFIT_MANDIR}/man*/*)
  foreach(file IN LISTS pages ITEMS ${doc}/changelog)
    run(gzip -9nf ${file})
  endforeach()

  # The binaries are stripped already; the compiler's notes in .comment and .note serve nobody.
  file(GLOB_RECURSE binaries ${stage}/${CPACK_FLEXFIT_BINDIR}/* ${stage}/lib/*.so*)
  foreach(binary IN LISTS binaries)
    if(NOT IS_SYMLINK ${binary})
      run(${CPACK_FLEXFIT_STRIP} --remove-section=.comment --remove-section=.note ${binary})
    endif()
  endforeach()
endforeach()
