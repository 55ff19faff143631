# deb_stage.cmake - run by cpack on the staged tree just before the Debian package is packed:
# puts the licence into usr/share/doc/flexfit/copyright (instead of LICENSE) beside
# changelog.gz, compresses the manual pages, and drops the sections that stripping leaves, as
# Debian wants them.
set(stage ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${stage}/${CPACK_FLEXFIT_DOCDIR})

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

file(REMOVE ${doc}/LICENSE)
file(COPY ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_CURRENT_LIST_DIR}/changelog DESTINATION ${doc}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# gzip -9n: best compression, and no file name or time stamp inside.
file(GLOB pages ${stage}/${CPACK_FLEXFIT_MANDIR}/man*/*)
foreach(file IN LISTS pages ITEMS ${doc}/changelog)
  run(gzip -9nf ${file})
endforeach()

# The binaries are stripped already; the compiler's notes in .comment and .note serve nobody.
file(GLOB programs ${stage}/${CPACK_FLEXFIT_BINDIR}/*)
foreach(program IN LISTS programs)
  run(${CPACK_FLEXFIT_STRIP} --remove-section=.comment --remove-section=.note ${program})
endforeach()
