add_library(qvrn_warnings INTERFACE)
target_compile_options(qvrn_warnings INTERFACE -Wall -Wextra)
if(QVRN_WERROR)
  target_compile_options(qvrn_warnings INTERFACE -Werror)
endif()

if(QVRN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every library is built with coverage for libFuzzer and the sanitizers; only
# the fuzz programs link the fuzzer's main (see qvrn_fuzz).
if(QVRN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QVRN_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -g)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(qvrn_fuzz_all)
endif()
