# Helpers shared by every folder's CMakeLists.txt.

# The headers the test programs precompile beside GoogleTest's (tools/testsupport): standard C++,
# and for Qt test programs the Qt Widgets headers most forms include.
set(ZX_PCH_STD_HEADERS <algorithm> <array> <atomic> <chrono> <cstdint> <filesystem> <fstream>
  <functional> <map> <memory> <mutex> <optional> <span> <stdexcept> <string> <string_view> <thread>
  <vector>)
set(ZX_PCH_QT_HEADERS <QApplication> <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout> <QLabel>
  <QLineEdit> <QMessageBox> <QPushButton> <QTimer> <QTreeWidget> <QVBoxLayout> <QWidget>)

# Build time. A fresh clone's build is most of a CI run, so the tree builds in ways that cost the
# least compile and link time; each can be switched off (README: "Build time").

# Unity builds: each library and test program compiles its sources in batches of
# ZANDROLIX_UNITY_BATCH_SIZE files, one translation unit per batch, so the headers and templates they
# share (the standard library, GoogleTest, Qt, COM and the DTM framework) are compiled once per batch
# instead of once per file. The sources of one batch share one scope: names in anonymous namespaces,
# static functions and using-directives must not meet another source's. A source that cannot share
# one is named in the zx_unity_skip list at the end of the top-level CMakeLists.txt.
option(ZANDROLIX_UNITY_BUILD "Compile the sources of each target in batches (CMake unity builds)" ON)
set(ZANDROLIX_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")
if(ZANDROLIX_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ZANDROLIX_UNITY_BATCH_SIZE})
  # GCC warns when a type of an anonymous namespace is used outside the main file, meant for headers;
  # in a batch every source is an included file, so each test fixture would set it off.
  add_compile_options($<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
endif()

# zx_unity_skip(<target> <source>...): these sources of <target> (paths from the target's folder)
# compile on their own, outside the target's batches. zx_unity_skip(<target> ALL): the whole target
# compiles source by source. A target that does not exist (a folder not built) is passed over.
function(zx_unity_skip target)
  if(NOT TARGET ${target})
    return()
  endif()
  if(ARGN STREQUAL "ALL")
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(source ${ARGN})
    if(NOT EXISTS ${dir}/${source})
      message(AUTHOR_WARNING "zx_unity_skip(${target}): no source ${source} (remove it from the list)")
    endif()
    set_source_files_properties(${dir}/${source} TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# The linker: lld (scripts/install-deps installs it) links the test programs in about half the time
# of the default one. ZANDROLIX_LINKER names another (gold, bfd, mold); empty keeps the compiler's.
if(NOT DEFINED CACHE{ZANDROLIX_LINKER})
  find_program(ZX_LLD_PROGRAM ld.lld)
  if(ZX_LLD_PROGRAM)
    set(zx_default_linker lld)
  else()
    set(zx_default_linker "")
  endif()
  set(ZANDROLIX_LINKER "${zx_default_linker}" CACHE STRING "Linker passed as -fuse-ld=<name>; empty: the compiler's default")
endif()
if(ZANDROLIX_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=${ZANDROLIX_LINKER} ZX_LINKER_WORKS_${ZANDROLIX_LINKER})
  if(ZX_LINKER_WORKS_${ZANDROLIX_LINKER})
    add_link_options(-fuse-ld=${ZANDROLIX_LINKER})
  else()
    message(WARNING "Linker ${ZANDROLIX_LINKER} does not work here; the compiler's default links")
  endif()
endif()

# The test programs' own sources build without optimisation whatever the build type: the code under
# test is in the libraries, which keep the build type's flags, and the test sources (GoogleTest's
# macros and matchers) are about half of the tree's compile time, most of it spent optimising.
# Set ZANDROLIX_TEST_OPTIMIZATION to -O2 to build them as before.
set(ZANDROLIX_TEST_OPTIMIZATION -O0 CACHE STRING "Optimisation flag of the test programs' own sources")
# Their debug information: line tables (-g1) give a failing test's backtrace file and line at a
# fraction of the compile and link time of full debug information; set -g to debug them step by step.
set(ZANDROLIX_TEST_DEBUG_INFO -g1 CACHE STRING "Debug information flag of the test programs' own sources")

# zx_test_options(<target>): the flags of test sources; the precompiled test headers take them too,
# since a precompiled header is used only by sources built with the same optimisation.
function(zx_test_options target)
  target_compile_options(${target} PRIVATE ${ZANDROLIX_TEST_OPTIMIZATION} ${ZANDROLIX_TEST_DEBUG_INFO})
endfunction()

# zx_build_time_program(<target>): a program the build itself runs that links Qt. It is built
# without the sanitizers whatever CMAKE_CXX_FLAGS asks: Qt is not instrumented, and
# ThreadSanitizer reports what Qt's own threads do; with every report ending the program, that
# report would end the build step. The program links no library of the tree (those are
# instrumented), only Qt.
function(zx_build_time_program target)
  target_compile_options(${target} PRIVATE -fno-sanitize=all)
  target_link_options(${target} PRIVATE -fno-sanitize=all)
endfunction()

# zx_add_test(<name> [QT] SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>])
# A GoogleTest program registered with ctest test by test. Each test runs with its own temporary
# pipe directory and registry store (see tools/testsupport), so tests never meet each other's state.
# They run on the offscreen platform, or on the one an ENV entry QT_QPA_PLATFORM=... names.
# QT: the test uses Qt Widgets (offscreen); Qt compiles with -fPIC, so it takes the Qt flavour of
# the precompiled header. It links zx_testsupport_qt: one QApplication lives from before the first
# test to after the last (testsupport::qtApplication() in tools/testsupport/QtApplication.h).
function(zx_add_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zx_testsupport GTest::gtest GTest::gmock)
  zx_test_options(${name})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE zx_testsupport_qt Qt6::Widgets)
    target_precompile_headers(${name} REUSE_FROM zx_testsupport_pch_qt)
  else()
    target_precompile_headers(${name} REUSE_FROM zx_testsupport_pch)
  endif()
  # The offscreen platform unless ENV names a platform of its own (say an offscreen screen of another size).
  set(platform "QT_QPA_PLATFORM=offscreen")
  if(ARG_ENV MATCHES "(^|;)QT_QPA_PLATFORM=")
    set(platform "")
  endif()
  # The test list is read when ctest starts (and again only after the program changed), not by
  # running every test program during the build. A parameterised test is named by its suite's name
  # generator (Suite.Test/CaseName), never by the printed bytes of its parameter.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${platform};${ARG_ENV}" TIMEOUT 120)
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

# zx_add_bench(<name> [OWN_MAIN] SOURCES <files...> LIBS <targets...>)
# A Google Benchmark program; built, not run by ctest. OWN_MAIN: the sources define main().
function(zx_add_bench name)
  if(NOT ZANDROLIX_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE benchmark::benchmark_main)
  endif()
endfunction()

# zx_version_record(<target> [FILE_VERSION <a.b.c.d>] [PRODUCT_VERSION <a.b.c.d>]
#                   [LANGUAGE <number>] [CODE_PAGE <number>] [STRINGS <name> <value> ...])
# Compiles a version record into <target> as the ELF note that platform/win32's VersionReader reads
# (layout in platform/win32/VersionRecordFormat.h). Versions default to the project's; the strings
# "FileVersion" and "ProductVersion" default to the four dotted numbers; the language and code page to
# 0x0409 and 1200. Values go into the note byte for byte (they may hold any character but ";").
function(zx_version_record target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "FILE_VERSION;PRODUCT_VERSION;LANGUAGE;CODE_PAGE" "STRINGS")
  if(NOT ARG_FILE_VERSION)
    set(ARG_FILE_VERSION ${PROJECT_VERSION})
  endif()
  if(NOT ARG_PRODUCT_VERSION)
    set(ARG_PRODUCT_VERSION ${ARG_FILE_VERSION})
  endif()
  if(NOT DEFINED ARG_LANGUAGE)
    set(ARG_LANGUAGE 1033)
  endif()
  if(NOT DEFINED ARG_CODE_PAGE)
    set(ARG_CODE_PAGE 1200)
  endif()

  set(fixed "")
  set(dotted "")
  foreach(version ${ARG_FILE_VERSION} ${ARG_PRODUCT_VERSION})
    string(REPLACE "." ";" parts "${version}")
    list(LENGTH parts count)
    if(count GREATER 4)
      message(FATAL_ERROR "zx_version_record(${target}): version ${version} has more than four parts")
    endif()
    while(count LESS 4)
      list(APPEND parts 0)
      math(EXPR count "${count} + 1")
    endwhile()
    foreach(part ${parts})
      if(NOT part MATCHES "^[0-9]+$" OR part GREATER 65535)
        message(FATAL_ERROR "zx_version_record(${target}): bad version ${version}")
      endif()
      string(APPEND fixed "${part}, ")
    endforeach()
    string(JOIN "." full ${parts})
    list(APPEND dotted "${full}")
  endforeach()
  list(GET dotted 0 file_dotted)
  list(GET dotted 1 product_dotted)
  foreach(number ${ARG_LANGUAGE} ${ARG_CODE_PAGE})
    math(EXPR number "${number}")
    if(number LESS 0 OR number GREATER 65535)
      message(FATAL_ERROR "zx_version_record(${target}): language or code page out of range")
    endif()
    string(APPEND fixed "${number}, ")
  endforeach()

  set(strings "${ARG_STRINGS}")
  list(LENGTH strings count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "zx_version_record(${target}): STRINGS takes pairs of name and value")
  endif()
  set(names "")
  foreach(index RANGE 0 ${count} 2)
    if(index LESS count)
      list(GET strings ${index} name)
      list(APPEND names "${name}")
    endif()
  endforeach()
  if(NOT "FileVersion" IN_LIST names)
    list(APPEND strings "FileVersion" "${file_dotted}")
  endif()
  if(NOT "ProductVersion" IN_LIST names)
    list(APPEND strings "ProductVersion" "${product_dotted}")
  endif()

  # Every byte as a \x escape, each text closed by \x00: no value can break out of the literal.
  set(literal "")
  foreach(text IN LISTS strings)
    string(HEX "${text}" hex)
    string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
    string(APPEND literal " \\\n    \"${escaped}\\x00\"")
  endforeach()

  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_record.c)
  file(CONFIGURE OUTPUT ${source} @ONLY CONTENT [=[
/* Generated by zx_version_record: the version record of @target@ (layout: platform/win32/VersionRecordFormat.h). */
#include <stdint.h>

#define ZX_VERSION_STRINGS @literal@

struct zx_version_note {
    uint32_t name_size;
    uint32_t desc_size;
    uint32_t type;
    char name[12];
    uint16_t fixed[10];
    char strings[sizeof(ZX_VERSION_STRINGS) - 1];
};

__attribute__((section(".note.zandrolix.version"), used, aligned(4)))
static const struct zx_version_note zx_version_note = {
    10, 20 + sizeof(ZX_VERSION_STRINGS) - 1, 1, "ZANDROLIX",
    {@fixed@},
    ZX_VERSION_STRINGS};
]=])
  target_sources(${target} PRIVATE ${source})
endfunction()
