# Shared compile settings and helpers for every library, program and test of the project.

add_library(tsq_options INTERFACE)
target_compile_options(tsq_options INTERFACE -Wall -Wextra -Wno-multichar)
target_compile_definitions(tsq_options INTERFACE $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)
target_include_directories(tsq_options INTERFACE ${PROJECT_SOURCE_DIR})
if(TSQ_SANITIZE)
  target_compile_options(tsq_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                               -fno-sanitize-recover=undefined)
  target_link_options(tsq_options INTERFACE -fsanitize=address,undefined)
endif()

# tsq_library(NAME SOURCES... [DEPS libs...])
function(tsq_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC tsq_options ${ARG_DEPS})
endfunction()

# tsq_test(NAME SOURCES... [DEPS libs...] [LABELS labels...] [TIMEOUT seconds])
# One GoogleTest program; each test case becomes a CTest test run headless.
function(tsq_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tsq_options ${ARG_DEPS} tsq_platform_testing GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT "TSQ_BACKEND=headless")
endfunction()

# tsq_benchmark(NAME SOURCES... [DEPS libs...])
function(tsq_benchmark name)
  if(NOT TSQ_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tsq_options ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# tsq_folder(NAME [SOURCE_DIRS dirs...] [DEPS libs...] [TEST_DEPS libs...])
# The library of one layout folder: every *.cpp of the folder (or of its SOURCE_DIRS, relative to
# it); every tests/*.cpp becomes a test
# program of its own (tests/support/*.cpp are linked into each of them); every bench/*.cpp a
# benchmark program in <build>/bench.
function(tsq_folder name)
  cmake_parse_arguments(ARG "" "" "SOURCE_DIRS;DEPS;TEST_DEPS" ${ARGN})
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
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE tsq_options ${ARG_DEPS})
  endif()

  file(GLOB support CONFIGURE_DEPENDS ${dir}/tests/support/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
  foreach(test IN LISTS tests)
    get_filename_component(stem ${test} NAME_WE)
    tsq_test(${name}_${stem} SOURCES ${test} ${support} DEPS ${name} ${ARG_TEST_DEPS})
  endforeach()

  file(GLOB benches CONFIGURE_DEPENDS ${dir}/bench/*.cpp)
  foreach(bench IN LISTS benches)
    get_filename_component(stem ${bench} NAME_WE)
    tsq_benchmark(${name}_${stem} SOURCES ${bench} DEPS ${name} ${ARG_TEST_DEPS})
    if(TARGET ${name}_${stem})
      set_target_properties(${name}_${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    endif()
  endforeach()
endfunction()
