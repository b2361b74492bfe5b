include(GoogleTest)

# Flags shared by every target of the project.
add_library(tm_flags INTERFACE)
target_compile_options(tm_flags INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
# Nodes are made by create(args) calling init(args), which hides the base's init() on purpose.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(tm_flags INTERFACE -Wno-overloaded-virtual)
endif()
if(TM_WERROR)
  target_compile_options(tm_flags INTERFACE -Werror)
endif()
if(TM_SANITIZE)
  target_compile_options(tm_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                            -fno-sanitize-recover=undefined)
  target_link_options(tm_flags INTERFACE -fsanitize=address,undefined)
endif()

if(TM_FUZZ)
  # Coverage for everything a fuzz target links, not only its own file.
  target_compile_options(tm_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(tm_flags INTERFACE -fsanitize=address,undefined)
endif()

# tm_library(NAME DIR <dir> [EXCLUDE <regex>...] [SOURCES <file>...] DEPS ...)
# A static library of every .cpp below DIR except tests/ and fuzz/ folders and the paths that
# match an EXCLUDE pattern (folders that make a library of their own); or of the SOURCES alone.
# DEPS names exactly what the library's own files include from other libraries: the layers depend
# downward only, so the link graph has no cycles and needs no repeated passes.
function(tm_library name)
  cmake_parse_arguments(A "" "DIR" "DEPS;EXCLUDE;SOURCES" ${ARGN})
  if(A_SOURCES)
    set(srcs ${A_SOURCES})
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
    list(FILTER srcs EXCLUDE REGEX "/(tests|fuzz|java|jvm_tests)/")
    foreach(pattern ${A_EXCLUDE})
      list(FILTER srcs EXCLUDE REGEX "${pattern}")
    endforeach()
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC tm_flags ${A_DEPS})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  else()
    # A module whose classes come with later work: the target exists so that what links it
    # already names it.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE tm_flags ${A_DEPS})
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

# tm_tests(NAME DIR <dir> LABELS ... DEPS ...)
# One executable of every *_test.cpp in DIR; each test case is its own CTest test (its own
# process), so singletons that live for the process never leak from one case into another.
function(tm_tests name)
  cmake_parse_arguments(A "" "DIR" "LABELS;DEPS" ${ARGN})
  if(TM_FUZZ)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${A_DIR}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main tm_flags)
  # Several labels must stay one property value: unescaped, the second label is read as the next
  # property name and takes TIMEOUT and ENVIRONMENT with it. The value is expanded as a list
  # several times on its way to set_tests_properties, hence the depth of the escape.
  string(REPLACE ";" "\\\\\\\\\\\\\;" labels "${A_LABELS}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 120
               ENVIRONMENT "TM_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# tm_fuzzer(NAME SOURCE <file> CORPUS <dir> DEPS ...)
# With TM_FUZZ (clang), a libFuzzer binary run for a bounded 30 seconds as a CTest test.
# Otherwise the same entry point is linked with a small driver that replays the corpus,
# so every plain build checks that the seeds still run clean.
function(tm_fuzzer name)
  cmake_parse_arguments(A "" "SOURCE;CORPUS;LABEL" "DEPS" ${ARGN})
  if(NOT A_LABEL)
    set(A_LABEL fuzz)
  endif()
  if(TM_FUZZ)
    add_executable(${name} ${A_SOURCE})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${A_DEPS})
    # libFuzzer adds the inputs it finds to the first folder: keep them in the build tree,
    # so a run never changes the corpus in the repository.
    set(scratch ${CMAKE_BINARY_DIR}/${name}-corpus)
    file(MAKE_DIRECTORY ${scratch})
    # 30 s of fuzzing a target; the targets run side by side under ctest -j. libFuzzer checks
    # the total time between inputs, so a last slow input may add up to its -timeout of 10 s:
    # the CTest limit of 120 s leaves room for that, for loading the corpus and for a machine
    # busy with the other targets.
    add_test(NAME ${name} COMMAND ${name} -max_total_time=30 -timeout=10 -rss_limit_mb=2048
             -artifact_prefix=${CMAKE_BINARY_DIR}/${name}- ${scratch} ${A_CORPUS})
    set_tests_properties(${name} PROPERTIES LABELS "fuzz" TIMEOUT 120)
    set_property(GLOBAL APPEND PROPERTY TM_FUZZERS ${name})
  else()
    add_executable(${name} ${A_SOURCE} ${CMAKE_SOURCE_DIR}/tools/fuzz/replay_main.cpp)
    target_link_libraries(${name} PRIVATE ${A_DEPS} tm_flags)
    add_test(NAME ${name}_replay COMMAND ${name} ${A_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES LABELS "${A_LABEL}" TIMEOUT 120)
  endif()
endfunction()
