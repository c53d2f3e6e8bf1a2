# Shared build settings and helpers for every library, test and benchmark.

set(KRELO_ROOT ${CMAKE_CURRENT_SOURCE_DIR})

add_library(krelo_options INTERFACE)
target_include_directories(krelo_options INTERFACE ${KRELO_ROOT})
target_compile_options(krelo_options INTERFACE -Wall -Wextra -Wformat-security)
# Source paths in log lines (__FILE__) are relative to the repository root.
target_compile_options(krelo_options INTERFACE -fmacro-prefix-map=${KRELO_ROOT}/=)
find_package(Threads REQUIRED)
target_link_libraries(krelo_options INTERFACE Threads::Threads)

if(KRELO_SANITIZE AND KRELO_TSAN)
  message(FATAL_ERROR "KRELO_SANITIZE and KRELO_TSAN are exclusive")
endif()
if(KRELO_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()
if(KRELO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# krelo_library(<name> [DEPS <targets>...]): a static library of every .cpp in the calling folder.
function(krelo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${_src})
  target_link_libraries(${name} PUBLIC krelo_options ${ARG_DEPS})
endfunction()

# krelo_test(<name> <folder> DEPS <targets>...): one GoogleTest binary of every .cpp in tests/<folder>.
function(krelo_test name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${KRELO_ROOT}/tests/${folder}/*.cpp)
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE KRELO_FIXTURES="${KRELO_ROOT}/tests/fixtures")
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# krelo_bench(<name> <source> DEPS <targets>...): one Google Benchmark program.
function(krelo_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  set_property(GLOBAL APPEND PROPERTY KRELO_BENCHES ${name})
endfunction()
