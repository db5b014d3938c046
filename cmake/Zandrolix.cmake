# Helpers shared by every folder's CMakeLists.txt.

# zx_add_test(<name> [QT] SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>])
# A GoogleTest program registered with ctest test by test. Each test runs with its own temporary
# pipe directory and registry store (see tools/testsupport), so tests never meet each other's state.
# QT: the test uses Qt Widgets (offscreen); Qt compiles with -fPIC, so it takes the Qt flavour of
# the precompiled header.
function(zx_add_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zx_testsupport GTest::gtest GTest::gmock)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
    target_precompile_headers(${name} REUSE_FROM zx_testsupport_pch_qt)
  else()
    target_precompile_headers(${name} REUSE_FROM zx_testsupport_pch)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}" TIMEOUT 120)
endfunction()

# zx_add_fuzz(<name> SOURCES <files...> LIBS <targets...> CORPUS <dir>)
# With ZANDROLIX_FUZZ and clang: a libFuzzer program. Otherwise a program that replays every file
# of the corpus through the target once; ctest runs it, so CI feeds each target its corpus.
function(zx_add_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(ZANDROLIX_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    target_link_libraries(${name} PRIVATE zx_fuzz_replay)
  endif()
  add_test(NAME ${name}.corpus COMMAND ${name} ${ARG_CORPUS})
endfunction()

# zx_add_bench(<name> SOURCES <files...> LIBS <targets...>)
# A Google Benchmark program; built, not run by ctest.
function(zx_add_bench name)
  if(NOT ZANDROLIX_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
