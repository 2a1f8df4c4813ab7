# tsq_resources(TARGET target SCRIPT file FUNCTION name [FILES folder] [DEPENDS file-or-target ...])
# Compiles a resource script (platform/base/Resources.h describes it) into the target: a generated
# source defines `std::string_view name()` that returns the script's text and
# `std::span<const platform::ResourceFile> nameFiles()` with the bytes of every file the script's
# by-file entries name, read from FILES when the build runs. The program parses and installs them
# with platform::ParseResourceScript and platform::SetProgramResources. DEPENDS names what makes
# those files (a stamp file and its target).
set(TSQ_EMBED_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake)
function(tsq_resources)
  cmake_parse_arguments(ARG "" "TARGET;SCRIPT;FUNCTION;FILES" "DEPENDS" ${ARGN})
  set(script ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SCRIPT})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/resources/${ARG_FUNCTION}.cpp)
  set(file_deps)
  set(target_deps)
  foreach(dep IN LISTS ARG_DEPENDS)
    if(TARGET ${dep})
      list(APPEND target_deps ${dep})
    else()
      list(APPEND file_deps ${dep})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DSCRIPT=${script} -DOUT=${out} -DFUNCTION=${ARG_FUNCTION} "-DFILES=${ARG_FILES}"
            -P ${TSQ_EMBED_RESOURCES}
    DEPENDS ${script} ${TSQ_EMBED_RESOURCES} ${file_deps}
    COMMENT "Compiling resources ${ARG_SCRIPT}")
  target_sources(${ARG_TARGET} PRIVATE ${out})
  if(target_deps)
    add_dependencies(${ARG_TARGET} ${target_deps})
  endif()
endfunction()
