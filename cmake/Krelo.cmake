# Shared build settings and helpers for every library, test and benchmark.

set(KRELO_ROOT ${CMAKE_CURRENT_SOURCE_DIR})

add_library(krelo_options INTERFACE)
target_include_directories(krelo_options INTERFACE ${KRELO_ROOT})
target_compile_options(krelo_options INTERFACE -Wall -Wextra -Wformat-security)
# Bindings return small value types (rectangles, colours) by value to managed code; each is checked
# trivially copyable where it is defined, so its C return convention is the plain struct one. (After
# -Wall, which would turn the warning on again.)
target_compile_options(krelo_options INTERFACE
  $<$<AND:$<CXX_COMPILER_ID:Clang>,$<STREQUAL:$<TARGET_PROPERTY:NAME>,krelo_bindings>>:-Wno-return-type-c-linkage>)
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
# One tree for the tests and the fuzz targets: every library (krelo_library_settings) carries the
# fuzzer's coverage instrumentation (inert in programs that don't link libFuzzer), so the fuzz targets
# link the very libraries the tests use and nothing is compiled twice. Test sources and the fuzz
# targets' entries stay uninstrumented: the coverage that guides the fuzzer is the engine's.
set(KRELO_LIBRARY_COMPILE_OPTIONS)
if(KRELO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KRELO_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  if(NOT KRELO_SANITIZE)
    message(FATAL_ERROR "KRELO_FUZZ needs KRELO_SANITIZE (the fuzz targets run under ASan and UBSan)")
  endif()
  list(APPEND KRELO_LIBRARY_COMPILE_OPTIONS -fsanitize=fuzzer-no-link)
endif()

# lld links the large instrumented test programs several times faster than the default linker.
option(KRELO_LLD "Link with lld when it is installed" ON)
find_program(KRELO_LLD_PROGRAM ld.lld)
if(KRELO_LLD AND KRELO_LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()

# Jumbo builds (-DCMAKE_UNITY_BUILD=ON, batches of CMAKE_UNITY_BUILD_BATCH_SIZE sources) compile the
# sources of each target together, so file-local names (anonymous namespaces, static functions) must
# be unique within a library and within a test folder, and a helper two files need goes in a header.
# A source that can't share a unit (generated code such as the bindings' registration, a file whose
# objects only some programs may link) gets SKIP_UNITY_BUILD_INCLUSION.
#
# A new library: krelo_library(<name> DEPS ...) in its folder (or add_library, then
# krelo_library_settings(<name>)). A new test program: krelo_test(<name> <folder> DEPS ...). A new fuzz
# target: krelo_fuzz_target in tests/fuzz and a line of tests/fuzz/targets. Nothing else is needed for
# the sanitizer, jumbo, fuzzing and linker settings of the test tree.

# krelo_program_code_settings(<target>): the compile settings of test, benchmark and fuzz-entry code,
# built unoptimised (with the sanitizers, -O2 makes it compile about four times slower; the libraries
# under test keep their own optimisation). The undefined-behaviour checks are the engine's: in the
# programs' own code they are off (they took a quarter of its compile time), while the address
# checker still watches every access it makes, to the engine's buffers too.
function(krelo_program_code_settings name)
  target_compile_options(${name} PRIVATE -O0)
  if(KRELO_SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

# krelo_library_settings(<library>): what every engine library gets (krelo_library gives it; a library
# made with add_library calls it): the shared options, in the fuzzing tree coverage instrumentation, and
# the libraries' precompiled headers.
function(krelo_library_settings name)
  target_link_libraries(${name} PUBLIC krelo_options)
  target_compile_options(${name} PRIVATE ${KRELO_LIBRARY_COMPILE_OPTIONS})
  krelo_library_headers(${name})
endfunction()

# Built by clang with KRELO_LIBRARY_PCH, the libraries share precompiled headers: every jumbo unit parsed
# the same headers anew, some 15 % of the libraries' compile time. The standard library's most used
# headers serve the libraries below the object model (krelo_utilities builds them); the same with the
# object model's (its game objects and behaviours, which nearly every unit above it includes) serve the
# libraries that link it (krelo_base builds them). A library that names headers of its own
# (krelo_library_headers) builds its own of the same with them. The libraries' compile options are the
# same; the definitions and include folders a library adds are its own. Which header a library takes is
# decided once every library's links are known. ccache without the sloppiness that precompiled headers
# need (none is set) does not cache an object compiled with one, so a tree built through it (whose
# libraries' objects the worktrees share) does without them unless it is CI's (CI=true, as .ci/run sets
# it, on a cold or no cache).
if("$ENV{CI}" STREQUAL "true" OR NOT KRELO_CCACHE)
  set(_krelo_pch_default ON)
else()
  set(_krelo_pch_default OFF)
endif()
option(KRELO_LIBRARY_PCH "Precompiled headers for the engine's libraries (clang)" ${_krelo_pch_default})
set(KRELO_STANDARD_HEADERS <algorithm> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
    <functional> <limits> <map> <memory> <set> <string> <type_traits> <unordered_map> <utility> <vector>)
set(KRELO_OBJECT_MODEL_HEADERS ${KRELO_ROOT}/Runtime/BaseClasses/GameObject.h ${KRELO_ROOT}/Runtime/BaseClasses/Behaviour.h)

# krelo_library_headers(<library> [HEADERS <headers>...]): the library takes the shared precompiled
# header, or with HEADERS (those nearly all its units include) one of its own.
function(krelo_library_headers name)
  cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
  if(NOT KRELO_LIBRARY_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY KRELO_PCH_LIBRARIES ${name})
  set_property(TARGET ${name} APPEND PROPERTY KRELO_PCH_HEADERS ${ARG_HEADERS})
endfunction()

# _krelo_links_to(<target> <library> <result>): whether the target links the library, directly or not.
function(_krelo_links_to target library result)
  set(_pending ${target})
  set(_seen)
  while(_pending)
    list(POP_FRONT _pending _t)
    if(_t STREQUAL library)
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${_t} OR _t IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_t})
    get_target_property(_type ${_t} TYPE)
    set(_links)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_links ${_t} LINK_LIBRARIES)
    endif()
    get_target_property(_interface ${_t} INTERFACE_LINK_LIBRARIES)
    foreach(_l ${_links} ${_interface})
      if(TARGET ${_l})
        list(APPEND _pending ${_l})
      endif()
    endforeach()
  endwhile()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

# At the end of the configuration: each library its precompiled header, built or reused.
function(_krelo_library_pchs)
  get_property(_libraries GLOBAL PROPERTY KRELO_PCH_LIBRARIES)
  if(NOT _libraries)
    return()
  endif()
  list(REMOVE_DUPLICATES _libraries)
  target_precompile_headers(krelo_utilities PRIVATE ${KRELO_STANDARD_HEADERS})
  target_precompile_headers(krelo_base PRIVATE ${KRELO_STANDARD_HEADERS} ${KRELO_OBJECT_MODEL_HEADERS})
  foreach(_library ${_libraries})
    if(_library STREQUAL "krelo_utilities" OR _library STREQUAL "krelo_base")
      continue()
    endif()
    _krelo_links_to(${_library} krelo_base _above)
    get_target_property(_own ${_library} KRELO_PCH_HEADERS)
    if(_own AND _above)
      target_precompile_headers(${_library} PRIVATE ${KRELO_STANDARD_HEADERS} ${KRELO_OBJECT_MODEL_HEADERS} ${_own})
    elseif(_own)
      target_precompile_headers(${_library} PRIVATE ${KRELO_STANDARD_HEADERS} ${_own})
    elseif(_above)
      target_precompile_headers(${_library} REUSE_FROM krelo_base)
    else()
      target_precompile_headers(${_library} REUSE_FROM krelo_utilities)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _krelo_library_pchs)

# krelo_library(<name> [DEPS <targets>...]): a static library of every .cpp in the calling folder.
function(krelo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${_src})
  krelo_library_settings(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# krelo_test(<name> <folder> [EACH_TEST] DEPS <targets>...): one GoogleTest binary of every .cpp in
# tests/<folder>. ctest runs it a suite per process (cmake/DiscoverTestSuites.cmake), or with EACH_TEST
# a test per process: for binaries of long tests (player runs), which spread across the cores one by one.
function(krelo_test name folder)
  cmake_parse_arguments(ARG "EACH_TEST" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${KRELO_ROOT}/tests/${folder}/*.cpp)
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE KRELO_FIXTURES="${KRELO_ROOT}/tests/fixtures")
  krelo_program_code_settings(${name})
  # Built by clang, the test programs share one precompiled header of the test framework and the JSON
  # library (the first program's): every jumbo unit parsed them anew. Their compile options are the
  # same; the definitions a program adds are its own (gcc refuses a header built without them).
  get_property(_pch_owner GLOBAL PROPERTY KRELO_TEST_PCH_OWNER)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  elseif(_pch_owner)
    target_precompile_headers(${name} REUSE_FROM ${_pch_owner})
  else()
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>)
    set_property(GLOBAL PROPERTY KRELO_TEST_PCH_OWNER ${name})
  endif()
  # Under the sanitizers a run is repeated once when the leak checker itself crashed at exit.
  if(KRELO_SANITIZE)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${KRELO_ROOT}/scripts/retry-leak-checker-failure)
  endif()
  # The managed runtime's own allocations are not leaks of ours (scripts/lsan.supp).
  set(_environment "LSAN_OPTIONS=suppressions=${KRELO_ROOT}/scripts/lsan.supp")
  if(ARG_EACH_TEST)
    gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
                         ENVIRONMENT "${_environment}")
    return()
  endif()
  # As gtest_discover_tests does, with a suite per test: the list is written after each link and read by
  # ctest through the folder's test include file.
  get_target_property(_executor ${name} CROSSCOMPILING_EMULATOR)
  if(NOT _executor)
    set(_executor "")
  endif()
  set(_tests_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
                     BYPRODUCTS "${_tests_file}"
                     COMMAND "${CMAKE_COMMAND}" -D "TEST_EXECUTABLE=$<TARGET_FILE:${name}>" -D "TEST_EXECUTOR=${_executor}"
                             -D "TEST_PREFIX=${name}." -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
                             -D "TEST_TIMEOUT=300" -D "TEST_ENVIRONMENT=${_environment}" -D "TEST_DISCOVERY_TIMEOUT=60"
                             -D "CTEST_FILE=${_tests_file}" -P "${KRELO_ROOT}/cmake/DiscoverTestSuites.cmake"
                     VERBATIM)
  set(_include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake")
  file(WRITE "${_include_file}"
       "if(EXISTS \"${_tests_file}\")\n  include(\"${_tests_file}\")\nelse()\n  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include_file}")
endfunction()

# krelo_test_inputs(<test> [ASSEMBLIES <targets>...] [FILES <files>...]): what a test program's tests
# read when they run (programs, assemblies, bundles, a generated folder's stamp), made before the program
# links: a target dependency would also hold every compile of the program back until they are made.
function(krelo_test_inputs name)
  cmake_parse_arguments(ARG "" "" "ASSEMBLIES;FILES" ${ARGN})
  set(_files ${ARG_FILES})
  foreach(_a ${ARG_ASSEMBLIES})
    get_property(_file GLOBAL PROPERTY KRELO_ASSEMBLY_${_a})
    list(APPEND _files ${_file})
  endforeach()
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${_files})
endfunction()

# krelo_fuzz_target(<name> [SOURCES <files>...] DEPS <targets>...): the libFuzzer program fuzz_<name> of
# tests/fuzz/fuzz_<name>.cpp and the entry sources it shares with the suite's replay of its inputs (or
# krelo_fuzz_entries libraries among its DEPS, for entries several targets share). List it in
# tests/fuzz/targets: run-fuzz runs the targets of that table and the suite replays their inputs. The
# program's own code is built as test code is: the coverage that guides the fuzzer is the engine's.
function(krelo_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(fuzz_${name} ${KRELO_ROOT}/tests/fuzz/fuzz_${name}.cpp ${ARG_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
  krelo_program_code_settings(fuzz_${name})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# krelo_fuzz_entries(<name> <sources>... DEPS <targets>...): entry sources that several fuzz programs
# link, compiled once (as test code) into an object library.
function(krelo_fuzz_entries name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_library(${name} OBJECT ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  krelo_program_code_settings(${name})
endfunction()

# krelo_bench_settings(<target>): the compile settings of benchmark code. In the sanitizer tree, whose
# ctest smoke-runs each program for one iteration, it is built unoptimised as test code is (-O1 under
# the sanitizers takes twice as long to compile it; the libraries keep their own optimisation); the
# release tree (`make bench`) builds it optimised.
function(krelo_bench_settings name)
  # A program's sources share helper names with their support files; jumbo units gain nothing here.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  if(KRELO_SANITIZE)
    krelo_program_code_settings(${name})
  endif()
endfunction()

# krelo_bench(<name> <source> DEPS <targets>... [SMOKE_ARGS <arguments>...]): one Google Benchmark program.
# In a tree with the tests (CI's configures it with -DKRELO_BENCH=ON), ctest runs it as a smoke test
# (label "bench"): one iteration of every benchmark, with SMOKE_ARGS for programs that take their own
# (KRELO_BENCH_SMOKE is set for a benchmark that fixes its iterations in its code).
function(krelo_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPS;SMOKE_ARGS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  krelo_bench_settings(${name})
  set_property(GLOBAL APPEND PROPERTY KRELO_BENCHES ${name})
  if(KRELO_TESTS)
    add_test(NAME bench_smoke.${name} COMMAND ${name} --benchmark_min_time=0 ${ARG_SMOKE_ARGS}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(bench_smoke.${name} PROPERTIES LABELS bench TIMEOUT 600
                         ENVIRONMENT "LSAN_OPTIONS=suppressions=${KRELO_ROOT}/scripts/lsan.supp;KRELO_BENCH_SMOKE=1")
  endif()
endfunction()

# The embedded managed runtime: the Boehm flavour (conservative, non-moving) unless KRELO_MONO_SGEN.
function(krelo_find_mono)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KRELO_MONO_PC REQUIRED mono-2)
  add_library(krelo_mono_runtime INTERFACE)
  target_include_directories(krelo_mono_runtime SYSTEM INTERFACE ${KRELO_MONO_PC_INCLUDE_DIRS})
  target_compile_options(krelo_mono_runtime INTERFACE ${KRELO_MONO_PC_CFLAGS_OTHER})
  if(KRELO_MONO_SGEN)
    target_link_libraries(krelo_mono_runtime INTERFACE ${KRELO_MONO_PC_LINK_LIBRARIES})
  else()
    # The Boehm flavour has no pkg-config file of its own; the build links it anew (External/mono-boehm).
    add_subdirectory(${KRELO_ROOT}/External/mono-boehm ${CMAKE_BINARY_DIR}/External/mono-boehm)
    target_link_libraries(krelo_mono_runtime INTERFACE krelo_monoboehm m)
  endif()
  # The command-line runtime of the same flavour compiles the ahead-of-time images (krelo_aot_images).
  if(KRELO_MONO_SGEN)
    find_program(KRELO_MONO_AOT mono-sgen REQUIRED)
  else()
    find_program(KRELO_MONO_AOT mono-boehm REQUIRED)
  endif()
  pkg_get_variable(_mono_libdir mono-2 libdir)
  set(KRELO_MONO_CORLIB ${_mono_libdir}/mono/4.5/mscorlib.dll CACHE FILEPATH "the base library the runtime loads")
  find_program(KRELO_MCS mcs REQUIRED)
  set(KRELO_MANAGED_DIR ${CMAKE_BINARY_DIR}/managed CACHE INTERNAL "built managed assemblies")
endfunction()

# krelo_managed_assembly(<target> <output file> SOURCES <.cs>... [REFERENCES <targets>...] [DEFINES <symbols>...] [EXE]):
# an assembly built with mcs -debug into KRELO_MANAGED_DIR (a target of the same name builds it).
function(krelo_managed_assembly target output)
  cmake_parse_arguments(ARG "EXE" "" "SOURCES;REFERENCES;DEFINES" ${ARGN})
  set(_out ${KRELO_MANAGED_DIR}/${output})
  set(_defines)
  foreach(_d ${ARG_DEFINES})
    list(APPEND _defines -define:${_d})
  endforeach()
  set(_kind -target:library)
  if(ARG_EXE)
    set(_kind -target:exe)
  endif()
  set(_refs)
  set(_deps)
  foreach(_r ${ARG_REFERENCES})
    get_property(_file GLOBAL PROPERTY KRELO_ASSEMBLY_${_r})
    list(APPEND _refs -r:${_file})
    list(APPEND _deps ${_file} ${_r})
  endforeach()
  add_custom_command(OUTPUT ${_out} ${_out}.mdb
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KRELO_MANAGED_DIR}
    COMMAND ${KRELO_MCS} -debug -nologo -warnaserror+ ${_kind} -out:${_out} ${_defines} ${_refs} ${ARG_SOURCES}
    DEPENDS ${ARG_SOURCES} ${_deps}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    COMMENT "mcs ${output}")
  add_custom_target(${target} ALL DEPENDS ${_out})
  set_property(GLOBAL PROPERTY KRELO_ASSEMBLY_${target} ${_out})
  set(_files)
  foreach(_r ${ARG_REFERENCES})
    get_property(_file GLOBAL PROPERTY KRELO_ASSEMBLY_${_r})
    get_property(_deeper GLOBAL PROPERTY KRELO_ASSEMBLY_REFERENCES_${_r})
    list(APPEND _files ${_file} ${_deeper})
  endforeach()
  set_property(GLOBAL PROPERTY KRELO_ASSEMBLY_REFERENCES_${target} ${_files})
endfunction()

# krelo_aot_images(<target> ASSEMBLIES <targets>...): the runtime's ahead-of-time images of the given
# assemblies and of the base library, each beside its assembly in the managed folder as <file>.so, where
# the embedded runtime looks for it (kdata bundle ships them): mscorlib.dll is copied there from the
# runtime's folder, since an image serves only the very file it was compiled from. The images are
# compiled by the command-line runtime of the embedded flavour with the player's thread suspension
# (images record both) and with the assemblies' debug files, so traces keep their files and lines. An
# image is made anew when its assembly or one it references changes (the runtime refuses an image whose
# assemblies differ from those it was compiled against). The given assemblies' images are compiled in the
# hybrid mode, which also compiles the generic instances their code names (a List of one of their own
# value types, its enumerator), without the value-type sharing that only a runtime without its compiler
# uses: the runtime takes them as it takes the others and finds those instances there instead of
# compiling them on their first calls. The base library's stays in the plain mode: in the hybrid one it
# holds thousands more instances and grows by half. Each image gets its record (<file>.so.digest).
function(krelo_aot_images target)
  cmake_parse_arguments(ARG "" "" "ASSEMBLIES" ${ARGN})
  set(_corlib ${KRELO_MANAGED_DIR}/mscorlib.dll)
  set(_env ${CMAKE_COMMAND} -E env MONO_PATH=${KRELO_MANAGED_DIR} MONO_THREADS_SUSPEND=preemptive)
  # Each image's record beside it, as kdata bundle writes it in a data folder.
  set(_record ${KRELO_ROOT}/cmake/WriteImageRecord.cmake)
  add_custom_command(OUTPUT ${_corlib}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KRELO_MANAGED_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${KRELO_MONO_CORLIB} ${_corlib}
    DEPENDS ${KRELO_MONO_CORLIB})
  add_custom_command(OUTPUT ${_corlib}.so
    COMMAND ${_env} ${KRELO_MONO_AOT} --aot=outfile=${_corlib}.so ${_corlib} > ${_corlib}.aot.log
    COMMAND ${CMAKE_COMMAND} -DIMAGE=${_corlib}.so -P ${_record}
    DEPENDS ${_corlib} ${_record}
    COMMENT "ahead-of-time image of mscorlib.dll")
  set(_outs ${_corlib}.so)
  foreach(_a ${ARG_ASSEMBLIES})
    get_property(_file GLOBAL PROPERTY KRELO_ASSEMBLY_${_a})
    get_property(_refs GLOBAL PROPERTY KRELO_ASSEMBLY_REFERENCES_${_a})
    get_filename_component(_name ${_file} NAME)
    add_custom_command(OUTPUT ${_file}.so
      COMMAND ${_env} ${KRELO_MONO_AOT} -O=-gsharedvt --debug --aot=outfile=${_file}.so,hybrid ${_file} > ${_file}.aot.log
      COMMAND ${CMAKE_COMMAND} -DIMAGE=${_file}.so -P ${_record}
      DEPENDS ${_file} ${_a} ${_refs} ${_corlib} ${_record}
      COMMENT "ahead-of-time image of ${_name}")
    list(APPEND _outs ${_file}.so)
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${_outs})
endfunction()

# krelo_data_folder(<target> <folder> ASSEMBLIES <targets>...): copies the built assemblies (with
# their debug files) into a data folder whenever they change.
function(krelo_data_folder target folder)
  cmake_parse_arguments(ARG "" "" "ASSEMBLIES" ${ARGN})
  set(_outs)
  foreach(_a ${ARG_ASSEMBLIES})
    get_property(_file GLOBAL PROPERTY KRELO_ASSEMBLY_${_a})
    get_filename_component(_name ${_file} NAME)
    add_custom_command(OUTPUT ${folder}/${_name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${CMAKE_COMMAND} -E copy ${_file} ${_file}.mdb ${folder}/
      DEPENDS ${_file} ${_a})
    list(APPEND _outs ${folder}/${_name})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${_outs})
endfunction()

# krelo_embed_files(<target> <folder> <identifier> <relative paths>...): the files' bytes as one table
# in the generated header <identifier>.h, regenerated when a file changes; the target includes it.
function(krelo_embed_files target folder identifier)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${identifier}.h)
  set(_deps)
  foreach(_f ${ARGN})
    list(APPEND _deps ${folder}/${_f})
  endforeach()
  string(REPLACE ";" "|" _files "${ARGN}")
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} "-DFILES=${_files}" -DOUTPUT=${_out} -DNAME=${identifier}
            -P ${KRELO_ROOT}/cmake/EmbedFiles.cmake
    DEPENDS ${_deps} ${KRELO_ROOT}/cmake/EmbedFiles.cmake ${KRELO_ROOT}/cmake/WriteIfChanged.cmake
    COMMENT "Embedding the files of ${folder}" VERBATIM)
  target_sources(${target} PRIVATE ${_out})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/embedded)
endfunction()

# krelo_embed_text(<target> <file> <identifier>): the file's text as a string constant in the generated
# header <identifier>.h, regenerated when the file changes; the target includes it.
function(krelo_embed_text target file identifier)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${identifier}.h)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${_out} -DNAME=${identifier} -P ${KRELO_ROOT}/cmake/EmbedText.cmake
    DEPENDS ${file} ${KRELO_ROOT}/cmake/EmbedText.cmake ${KRELO_ROOT}/cmake/WriteIfChanged.cmake
    COMMENT "Embedding ${file}")
  target_sources(${target} PRIVATE ${_out})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/embedded)
endfunction()
