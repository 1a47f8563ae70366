# Flags every target of the project is built with.
add_compile_options(-Wall -Wextra)
if(VELMORA_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

if(VELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzzing: clang's libFuzzer follows the coverage of everything the fuzz
# targets run; the targets themselves link its driver (tests/fuzz).
if(VELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELMORA_FUZZ needs clang's libFuzzer: configure with the fuzz preset")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
