# tsq_add_real_window_test(NAME name SCRIPT file.py [PROGRAMS target...] [TIMEOUT seconds])
# A test that drives programs of this build in a real window under a virtual X server through
# devtools/realwindow/realwindow.py: `python3 file.py <build dir>`. Labelled end-to-end and
# real-backend; exit 77 (the X tools missing) counts as skipped unless TSQ_REAL_BACKEND_REQUIRED=1.
function(tsq_add_real_window_test)
  cmake_parse_arguments(RW "" "NAME;SCRIPT;TIMEOUT" "PROGRAMS" ${ARGN})
  if(NOT TSQ_WITH_SDL)
    return()
  endif()
  if(NOT RW_TIMEOUT)
    set(RW_TIMEOUT 120)
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  get_filename_component(script ${RW_SCRIPT} ABSOLUTE)
  add_test(NAME ${RW_NAME} COMMAND ${Python3_EXECUTABLE} ${script} ${CMAKE_BINARY_DIR})
  set_tests_properties(${RW_NAME} PROPERTIES LABELS "end-to-end;real-backend" TIMEOUT ${RW_TIMEOUT}
    SKIP_RETURN_CODE 77 ENVIRONMENT "PYTHONPATH=${PROJECT_SOURCE_DIR}/devtools/realwindow;PYTHONDONTWRITEBYTECODE=1")
  # The program under test and the machine tool must exist before the test runs; the disc too.
  foreach(program IN LISTS RW_PROGRAMS)
    if(TARGET ${program})
      set_property(TEST ${RW_NAME} APPEND PROPERTY REQUIRED_FILES $<TARGET_FILE:${program}>)
    endif()
  endforeach()
endfunction()
