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
  target_link_libraries(${name} PRIVATE tsq_options ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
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
