# Warnings everywhere, kept at zero; sanitizers for the checking build.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
                    -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(QUILLET_WERROR)
  add_compile_options(-Werror)
endif()

if(QUILLET_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QUILLET_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Shared modules resolve every symbol when they are linked, except in fuzzing builds: clang
# links its sanitizer runtime into the executable only, so a module's calls into it stay
# open until the program loads it.
if(QUILLET_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(QUILLET_NO_UNDEFINED "")
else()
  set(QUILLET_NO_UNDEFINED -Wl,--no-undefined)
endif()
