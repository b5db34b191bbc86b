# Warnings are part of the build contract: every target of ours opts in.
function(nestara_warnings target)
  # Designated initialisers that leave members at their defaults are intended.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(NESTARA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
