# tsq_resources(TARGET target SCRIPT file FUNCTION name)
# Compiles a resource script (platform/base/Resources.h describes it) into the target: a generated
# source defines `std::string_view name()` that returns the script's text, which the program
# parses and installs with platform::ParseResourceScript and platform::SetProgramResources.
set(TSQ_EMBED_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake)
function(tsq_resources)
  cmake_parse_arguments(ARG "" "TARGET;SCRIPT;FUNCTION" "" ${ARGN})
  set(script ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SCRIPT})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/resources/${ARG_FUNCTION}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DSCRIPT=${script} -DOUT=${out} -DFUNCTION=${ARG_FUNCTION}
            -P ${TSQ_EMBED_RESOURCES}
    DEPENDS ${script} ${TSQ_EMBED_RESOURCES}
    COMMENT "Compiling resources ${ARG_SCRIPT}")
  target_sources(${ARG_TARGET} PRIVATE ${out})
endfunction()
