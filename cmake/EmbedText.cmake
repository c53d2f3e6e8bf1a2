# cmake -DINPUT=<file> -DOUTPUT=<header> -DNAME=<identifier> -P EmbedText.cmake
# Writes a header holding the file's text as one string constant (a raw literal, so the text is kept
# exactly); the header is rewritten only when its content changes.
file(READ ${INPUT} _text)
string(FIND "${_text}" ")krelo_text\"" _clash)
if(NOT _clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw-string delimiter")
endif()
set(_header "// Generated from ${INPUT}.\n#pragma once\n\nconst char* const ${NAME} = R\"krelo_text(${_text})krelo_text\";\n")
include(${CMAKE_CURRENT_LIST_DIR}/WriteIfChanged.cmake)
krelo_write_if_changed(${OUTPUT} "${_header}")
