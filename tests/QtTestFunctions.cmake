# Run after a Qt Test program is built (cmake -P): lists its test functions with
# `PROGRAM -functions` and writes OUTPUT, a ctest file with one test per function,
# NAME.function, each running `PROGRAM function` on Qt's offscreen platform, so that
# `ctest -R` picks one and a failure names it.
#
#   -D PROGRAM=path -D NAME=name -D OUTPUT=file [-D RUN_SERIAL=ON]
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          ${PROGRAM} -functions
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 60)
string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_]*\\(\\)" functions "${listing}")
if(NOT result EQUAL 0 OR NOT functions)
  message(FATAL_ERROR "${PROGRAM} -functions listed no test functions (${result}):\n${listing}${errors}")
endif()
set(tests "")
foreach(function IN LISTS functions)
  string(REGEX REPLACE "[\n()]" "" function "${function}")
  set(test "${NAME}.${function}")
  string(APPEND tests "add_test([=[${test}]=] [=[${PROGRAM}]=] [=[${function}]=])\n"
         "set_tests_properties([=[${test}]=] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen")
  if(RUN_SERIAL)
    string(APPEND tests " RUN_SERIAL TRUE")
  endif()
  string(APPEND tests ")\n")
endforeach()
file(WRITE "${OUTPUT}" "${tests}")
