# Script run after a test binary is linked (krelo_test sets it up): lists the binary's GoogleTest suites
# and writes CTEST_FILE with one ctest test per suite, named TEST_PREFIX + the suite, that runs the
# suite's tests in one process. A process per test costs more than most tests here (the runtime, the
# driver and the sanitizers' start and exit checks): grouping by suite keeps that cost to one per suite,
# while ctest still spreads the suites across the cores and names the failing one.
#   cmake -D TEST_EXECUTABLE=... -D TEST_EXECUTOR=... -D TEST_PREFIX=... -D TEST_WORKING_DIR=...
#         -D TEST_TIMEOUT=... -D TEST_ENVIRONMENT=... -D CTEST_FILE=... -D TEST_DISCOVERY_TIMEOUT=... -P DiscoverTestSuites.cmake

execute_process(COMMAND ${TEST_EXECUTOR} "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${TEST_WORKING_DIR}"
                TIMEOUT ${TEST_DISCOVERY_TIMEOUT}
                OUTPUT_VARIABLE listed
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "listing the tests of ${TEST_EXECUTABLE} failed (${status}):\n${listed}")
endif()

# The listing: a suite's line ("Suite." or "Suite.  # TypeParam = ..."), then its tests indented.
string(REPLACE ";" "\\;" listed "${listed}")
string(REPLACE "\n" ";" lines "${listed}")
set(script "")
set(suites 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(name "${TEST_PREFIX}${suite}")
    string(APPEND script
           "add_test([=[${name}]=] ${TEST_EXECUTOR} [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
           "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==] TIMEOUT ${TEST_TIMEOUT}"
           " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==])\n")
    math(EXPR suites "${suites} + 1")
  endif()
endforeach()
if(suites EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suite:\n${listed}")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
