# Shared compile settings and helpers for every library, program and test of the project.

option(TSQ_WERROR "Treat compiler warnings as errors (on in the presets)" OFF)

add_library(tsq_options INTERFACE)
target_compile_options(tsq_options INTERFACE -Wall -Wextra -Wno-multichar)
if(TSQ_WERROR)
  target_compile_options(tsq_options INTERFACE -Werror)
endif()
target_compile_definitions(tsq_options INTERFACE $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)
target_include_directories(tsq_options INTERFACE ${PROJECT_SOURCE_DIR})
if(TSQ_SANITIZE)
  target_compile_options(tsq_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                               -fno-sanitize-recover=undefined)
  target_link_options(tsq_options INTERFACE -fsanitize=address,undefined)
endif()

# The thread sanitizer (the tsan preset): the sound layer's timer and output threads are checked
# against the main thread.
option(TSQ_TSAN "Build with ThreadSanitizer" OFF)
if(TSQ_TSAN)
  target_compile_options(tsq_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(tsq_options INTERFACE -fsanitize=thread)
endif()

# A folder's library is built the same way, eight sources to a translation unit, except where its
# sources keep helpers of the same name at file scope: those libraries, listed here, compile each
# source on its own. In the others, a file-scope helper needs a name no other source of its
# library uses.
set(TSQ_LIBRARY_UNITY_BATCH 8 CACHE STRING "Sources per translation unit of a library (1: no unity build)")
set(TSQ_LIBRARY_NO_UNITY tsq_platform tsq_disc tsq_morris)

# tsq_library(NAME SOURCES... [DEPS libs...])
function(tsq_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC tsq_options ${ARG_DEPS})
endfunction()

# The precompiled GoogleTest header, built once and reused by every test program.
add_library(tsq_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/TestPch.cpp)
target_link_libraries(tsq_test_pch PRIVATE tsq_options GTest::gtest)
target_precompile_headers(tsq_test_pch PRIVATE <gtest/gtest.h> <string> <vector> <memory> <cstdint>)

# Test labels come from the suite's name: a suite ending in "Golden" compares with golden pictures
# or sounds, one ending in "EndToEnd" drives a whole program; every other suite is a unit test.
# Fuzz targets also run as "fuzz-smoke" tests (see tsq_fuzz_smoke).
set(TSQ_LABEL_FILTERS
  "golden=*Golden.*"
  "end-to-end=*EndToEnd.*"
  "unit=-*Golden.*:*EndToEnd.*")

# A folder's test files are compiled a few at a time as one translation unit (a unity build):
# GoogleTest's templates, the standard library and the project's headers are then parsed and
# generated once per batch rather than once per file, which about halves the tests' build time.
# Helpers at file scope in test files (anonymous namespaces, `static`) must therefore have names
# of their own file, or sit in a namespace named after the file. TSQ_TEST_UNITY_BATCH=1 compiles
# every test file on its own.
set(TSQ_TEST_UNITY_BATCH 8 CACHE STRING "Test files per translation unit of a test program (1: no unity build)")

# tsq_test(NAME SOURCES... [DEPS libs...] [TIMEOUT seconds])
# One GoogleTest program, run headless as one CTest test per label: NAME.unit, NAME.golden and
# NAME.end-to-end, each the program over its label's cases in one process. A test per case would
# start the program once for every case; under the sanitizers those starts cost more than the
# cases themselves. One case at a time: `NAME --gtest_filter=Suite.Case`.
function(tsq_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    # A guard against a hang, for the whole program under the sanitizers on a slow machine.
    set(ARG_TIMEOUT 1200)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tsq_options ${ARG_DEPS} tsq_platform_testing GTest::gtest GTest::gtest_main)
  target_precompile_headers(${name} REUSE_FROM tsq_test_pch)
  if(TSQ_TEST_UNITY_BATCH GREATER 1)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TSQ_TEST_UNITY_BATCH})
    # Included into a batch's source, a test file looks like a header to GCC, which then flags test
    # classes whose fixture sits in the file's anonymous namespace: harmless in a program's own tests.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  # GCC 12 at -O2 reports std::string copies inlined from the standard library in test tables as
  # out-of-bounds (false positives of -Warray-bounds and -Wstringop-overflow); the product code keeps
  # both warnings in every build.
  target_compile_options(${name} PRIVATE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-array-bounds -Wno-stringop-overflow>)
  foreach(entry IN LISTS TSQ_LABEL_FILTERS)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 label)
    list(GET pair 1 filter)
    add_test(NAME ${name}.${label} COMMAND ${name} --gtest_filter=${filter} --gtest_brief=1)
    set_tests_properties(${name}.${label} PROPERTIES LABELS ${label} TIMEOUT ${ARG_TIMEOUT}
                         ENVIRONMENT "TSQ_BACKEND=headless")
  endforeach()
endfunction()

# Every benchmark program and nothing else: `cmake --build <dir> --target tsq_benchmarks`.
add_custom_target(tsq_benchmarks)

# tsq_benchmark(NAME SOURCES... [DEPS libs...])
function(tsq_benchmark name)
  if(NOT TSQ_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tsq_options ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  add_dependencies(tsq_benchmarks ${name})
endfunction()

# tsq_folder(NAME [SOURCE_DIRS dirs...] [DEPS libs...] [TEST_DEPS libs...] [FUZZ_SMOKE_ARGS args...])
# The library of one layout folder: every *.cpp of the folder (or of its SOURCE_DIRS, relative to
# it). Its tests/support/*.cpp are built once, as the object library NAME_testsupport; all its tests/*.cpp
# one test program NAME_tests (each case a CTest test); every bench/*.cpp a benchmark program in
# <build>/bench; every fuzz/*.cpp a libFuzzer target in the fuzzing build and a fuzz-smoke test in
# the others.
function(tsq_folder name)
  cmake_parse_arguments(ARG "" "" "SOURCE_DIRS;DEPS;TEST_DEPS;FUZZ_SMOKE_ARGS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT ARG_SOURCE_DIRS)
    set(ARG_SOURCE_DIRS .)
  endif()
  set(sources)
  foreach(sub IN LISTS ARG_SOURCE_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/${sub}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC tsq_options ${ARG_DEPS})
    if(TSQ_LIBRARY_UNITY_BATCH GREATER 1 AND NOT name IN_LIST TSQ_LIBRARY_NO_UNITY)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TSQ_LIBRARY_UNITY_BATCH})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE tsq_options ${ARG_DEPS})
  endif()

  set(test_deps ${name} ${ARG_TEST_DEPS})
  file(GLOB support CONFIGURE_DEPENDS ${dir}/tests/support/*.cpp)
  if(support)
    # An object library, so that support sources that only register something (the globals
    # resets) are linked into the program rather than dropped as unreferenced archive members.
    add_library(${name}_testsupport OBJECT ${support})
    target_link_libraries(${name}_testsupport PUBLIC ${test_deps} tsq_platform_testing GTest::gtest)
    list(APPEND test_deps ${name}_testsupport)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
  if(tests)
    tsq_test(${name}_tests SOURCES ${tests} DEPS ${test_deps})
  endif()

  file(GLOB benches CONFIGURE_DEPENDS ${dir}/bench/*.cpp)
  foreach(bench IN LISTS benches)
    get_filename_component(stem ${bench} NAME_WE)
    tsq_benchmark(${name}_${stem} SOURCES ${bench} DEPS ${name} ${ARG_TEST_DEPS})
    if(TARGET ${name}_${stem})
      set_target_properties(${name}_${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    endif()
  endforeach()

  file(GLOB fuzzers CONFIGURE_DEPENDS ${dir}/fuzz/*.cpp)
  foreach(fuzzer IN LISTS fuzzers)
    get_filename_component(stem ${fuzzer} NAME_WE)
    add_executable(${stem} ${fuzzer})
    target_link_libraries(${stem} PRIVATE tsq_options ${name} ${ARG_TEST_DEPS})
    set_target_properties(${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    if(TSQ_FUZZ)
      target_link_options(${stem} PRIVATE -fsanitize=fuzzer)
    else()
      # Without libFuzzer: a driver that feeds the target its seeds and their mutations, so every
      # build runs each reader over damaged input.
      target_sources(${stem} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/FuzzSmokeMain.cpp)
      add_test(NAME ${stem}_smoke
        COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz-smoke.sh ${dir}/fuzz/seeds.sh ${stem} $<TARGET_FILE:${stem}>
                $<TARGET_FILE:elfpack> ${ARG_FUZZ_SMOKE_ARGS})
      set_tests_properties(${stem}_smoke PROPERTIES LABELS fuzz-smoke TIMEOUT 120
        ENVIRONMENT "TSQ_BACKEND=headless")
    endif()
  endforeach()
endfunction()
