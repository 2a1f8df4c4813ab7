# Writes OUT, a C++ source whose function FUNCTION returns the text of the resource script SCRIPT
# and whose function FUNCTIONFiles returns the files its by-file entries name (read from FILES).
# Run by tsq_resources (TsqResources.cmake) as cmake -P.
file(READ ${SCRIPT} text)
string(FIND "${text}" ")tsqres\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} holds the text )tsqres\" which ends the embedded copy")
endif()

# The by-file entries: ICON, BITMAP, CURSOR, WAVE or RCDATA, an id or name, a quoted file name.
set(entry "^[ \t]*(ICON|BITMAP|CURSOR|WAVE|RCDATA)[ \t]+[^ \t\"]+[ \t]+\"([^\"]*)\"[ \t\r]*$")
file(STRINGS ${SCRIPT} lines REGEX "${entry}")
set(names)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "${entry}" "\\2" name "${line}")
  list(APPEND names "${name}")
endforeach()
list(REMOVE_DUPLICATES names)

set(arrays "")
set(table "")
set(index 0)
foreach(name IN LISTS names)
  if(name MATCHES "[\\\\\"]" OR name MATCHES "(^|/)\\.\\.(/|$)" OR IS_ABSOLUTE "${name}")
    message(FATAL_ERROR "${SCRIPT}: the file name \"${name}\" must be a plain name inside the files folder")
  endif()
  if(NOT FILES OR NOT EXISTS "${FILES}/${name}")
    message(FATAL_ERROR "${SCRIPT} names the file \"${name}\", which is not in the files folder \"${FILES}\"")
  endif()
  file(READ "${FILES}/${name}" hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  # Eight bytes to a line.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){8})" "\\1\n    " bytes "${bytes}")
  if(size EQUAL 0)
    set(bytes "0")
  endif()
  string(APPEND arrays "const uint8_t kFile${index}[] = {\n    ${bytes}};\n")
  string(APPEND table "        {\"${name}\", std::span<const uint8_t>(kFile${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(files_body "    return {};\n")
if(index GREATER 0)
  set(files_body "    static const platform::ResourceFile files[] = {\n${table}    };\n    return files;\n")
endif()

file(WRITE ${OUT}.new "// Generated from ${SCRIPT} by cmake/EmbedResources.cmake; do not edit.\n"
  "#include \"platform/base/Resources.h\"\n\n"
  "#include <cstdint>\n#include <span>\n#include <string_view>\n\n"
  "namespace {\n${arrays}} // namespace\n\n"
  "std::string_view ${FUNCTION}() {\n"
  "    return R\"tsqres(${text})tsqres\";\n"
  "}\n\n"
  "std::span<const platform::ResourceFile> ${FUNCTION}Files() {\n${files_body}}\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
