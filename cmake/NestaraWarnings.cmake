# Warnings are part of the build contract: every target of ours opts in.
function(nestara_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(NESTARA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
