# Included by ctest: asks a QtTest program for its test functions and adds one test per
# function, so that each runs in a process of its own and fails by its own name.
# Set by the generated include file: KOVRA_QT_TEST_EXE, KOVRA_QT_TEST_PREFIX,
# KOVRA_QT_TEST_LABELS, KOVRA_QT_TEST_TIMEOUT, KOVRA_QT_TEST_ENVIRONMENT.
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{ASAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND "${KOVRA_QT_TEST_EXE}" -functions
                OUTPUT_VARIABLE functions RESULT_VARIABLE status ERROR_QUIET TIMEOUT 60)
if(NOT status EQUAL 0)
  add_test("${KOVRA_QT_TEST_PREFIX}.NOT_LISTED" "${KOVRA_QT_TEST_EXE}" -functions)
  set_tests_properties("${KOVRA_QT_TEST_PREFIX}.NOT_LISTED" PROPERTIES LABELS "${KOVRA_QT_TEST_LABELS}")
  return()
endif()
string(REPLACE "\n" ";" lines "${functions}")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$" matched "${line}")
  if(NOT matched)
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  add_test("${KOVRA_QT_TEST_PREFIX}.${name}" "${KOVRA_QT_TEST_EXE}" "${name}")
  set_tests_properties("${KOVRA_QT_TEST_PREFIX}.${name}" PROPERTIES
                       LABELS "${KOVRA_QT_TEST_LABELS}"
                       TIMEOUT "${KOVRA_QT_TEST_TIMEOUT}"
                       ENVIRONMENT "${KOVRA_QT_TEST_ENVIRONMENT}")
endforeach()
