# Writes OUT, a C++ source whose function FUNCTION returns the text of the resource script SCRIPT.
# Run by tsq_resources (TsqResources.cmake) as cmake -P.
file(READ ${SCRIPT} text)
string(FIND "${text}" ")tsqres\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} holds the text )tsqres\" which ends the embedded copy")
endif()
file(WRITE ${OUT}.new "// Generated from ${SCRIPT} by cmake/EmbedResources.cmake; do not edit.\n"
  "#include <string_view>\n\n"
  "std::string_view ${FUNCTION}() {\n"
  "    return R\"tsqres(${text})tsqres\";\n"
  "}\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
