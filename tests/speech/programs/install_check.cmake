# cmake --install puts PLAYMODL in the prefix's bin folder beside the editor,
# so that an installed editor finds it on PATH.
#   cmake -DBUILD=<build folder> -DPREFIX=<empty folder> -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(program PLAYMODL nucleopad)
  if(NOT EXISTS "${PREFIX}/bin/${program}")
    message(FATAL_ERROR "${program} is not in ${PREFIX}/bin")
  endif()
endforeach()
execute_process(COMMAND "${PREFIX}/bin/PLAYMODL" /V0 RESULT_VARIABLE result ERROR_VARIABLE message)
if(NOT result EQUAL 2 OR NOT message MATCHES "^PLAYMODL: ")
  message(FATAL_ERROR "the installed PLAYMODL does not run: ${result} ${message}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
