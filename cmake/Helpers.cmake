# qvrn_library(<name> [DEPS ...]): a static library of every .cpp in the
# calling folder and its subfolders; headers are included as "<folder>/x.h".
function(qvrn_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE qvrn_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# qvrn_tests(<label> [DEPS ...]): one test program per *_test.cpp in the
# calling folder, linked with the support files (*_support.cpp) of the folder
# and the shared fixtures of tests/support, registered with CTest under the label.
# A *_x11_test.cpp is one test labelled also x11: it needs an X server (its
# tests start an Xvfb of their own when DISPLAY is unset, or skip).
function(qvrn_tests label)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_support.cpp)
  if(support)
    add_library(${label}_test_support STATIC ${support})
    target_link_libraries(${label}_test_support PUBLIC ${ARG_DEPS} GTest::gtest qvrn_warnings)
    target_include_directories(${label}_test_support PUBLIC ${PROJECT_SOURCE_DIR})
    set(support_lib ${label}_test_support)
  endif()
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(target ${label}_${stem})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${support_lib} qvrn_test_support ${ARG_DEPS} GTest::gtest_main GTest::gmock qvrn_warnings)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    # The environment goes through env: a list in the ENVIRONMENT property
    # of discovered tests keeps only its first entry.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
      "env;QVRN_BUILD_DIR=${CMAKE_BINARY_DIR};SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
    if(stem MATCHES "_x11_test$")
      # One test for the whole program: the script that registers discovered
      # tests cannot give them two labels.
      add_test(NAME ${target} COMMAND ${target})
      set_tests_properties(${target} PROPERTIES LABELS "${label};x11" TIMEOUT 900)
    else()
      gtest_discover_tests(${target}
        PROPERTIES LABELS ${label}
        DISCOVERY_TIMEOUT 60)
    endif()
  endforeach()
endfunction()

# qvrn_tool(<name> <sources...> DEPS ...): a command in <build>/tools.
function(qvrn_tool name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} qvrn_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QVRN_TOOLS_DIR})
endfunction()

# qvrn_fuzz(<name> <source> [DEPS ...]): a fuzz target from one source file
# that defines LLVMFuzzerTestOneInput (and may define LLVMFuzzerInitialize).
# - With -DQVRN_FUZZ=ON (clang): the libFuzzer program <build>/fuzz/<name>;
#   scripts/fuzz.sh builds and runs them.
# - Otherwise, with the tests: the replay program fuzz_<name>, registered with
#   CTest under the label fuzz. It feeds the target every file of
#   <calling folder>/<name>/corpus, then a fixed number of mutations of them
#   (MUTATIONS, default 2000) drawn from a fixed seed, so each run sees the
#   same inputs; the test has TIMEOUT seconds (default 300).
# A crash under the sanitizers names the input and saves it in the test's
# working folder as fuzz-<name>-crash, ready for the libFuzzer program.
function(qvrn_fuzz name source)
  cmake_parse_arguments(ARG "" "MUTATIONS;TIMEOUT" "DEPS" ${ARGN})
  if(NOT ARG_MUTATIONS)
    set(ARG_MUTATIONS 2000)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${name}/corpus)
  if(QVRN_FUZZ)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} qvrn_warnings)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_dependencies(qvrn_fuzz_all ${name})
  elseif(QVRN_TESTS)
    set(target fuzz_${name})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE qvrn_fuzz_replay ${ARG_DEPS} qvrn_warnings)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    add_test(NAME fuzz.${name}
             COMMAND env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
                     $<TARGET_FILE:${target}> --name ${name} --mutations ${ARG_MUTATIONS} ${corpus})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()
