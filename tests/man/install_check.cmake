# cmake --install puts both manual pages, compressed, in share/man/man1, and
# man reads them from there. Only the install rules of docs/ run, so that the
# build's install manifest, which every whole install writes, is left to
# the other install checks.
#   cmake -DBUILD=<build folder> -DPREFIX=<empty folder> -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" -DCMAKE_INSTALL_PREFIX=${PREFIX} -P "${BUILD}/docs/cmake_install.cmake"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(page nucleopad PLAYMODL)
  set(path "${PREFIX}/share/man/man1/${page}.1.gz")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${page}(1) is not in ${PREFIX}/share/man/man1")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "MANPATH=${PREFIX}/share/man" man -w ${page}
                  RESULT_VARIABLE result OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0 OR NOT found STREQUAL path)
    message(FATAL_ERROR "man does not find the installed ${page}(1): ${result} ${found}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
