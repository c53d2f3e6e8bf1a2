# krelo_write_if_changed(<file> <content>): writes the file only when its content differs, so what
# depends on a generated file is not rebuilt for nothing.
function(krelo_write_if_changed file content)
  if(EXISTS ${file})
    file(READ ${file} _old)
    if(_old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${file} "${content}")
endfunction()
