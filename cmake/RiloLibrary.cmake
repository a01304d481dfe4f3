include(${CMAKE_CURRENT_LIST_DIR}/GTestSuites.cmake)

# rilo_library(NAME DIR [DEPS ...] [LIBS ...])
# One static library of every .cpp below DIR (non-recursive; platform adds its linux/ folder).
function(rilo_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS;EXTRA_DIRS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(extra ${ARG_EXTRA_DIRS})
    file(GLOB more CONFIGURE_DEPENDS ${extra}/*.cpp)
    list(APPEND srcs ${more})
  endforeach()
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${ex}$")
  endforeach()
  if(NOT srcs)
    # A folder without code yet still gives a linkable target.
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_LIBS} Threads::Threads)
endfunction()

# Tests find the source tree (fixtures) and the build tree (peers, artifacts) by these.
# In the sanitizer build the test programs' own code (assertions, fixtures) compiles without
# optimisation: it is most of what the build compiles and little of what the tests run; the
# code under test and the test libraries (peers, headless shell) keep theirs.
function(rilo_test_paths target)
  target_compile_definitions(${target} PRIVATE
    RILO_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" RILO_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  get_target_property(kind ${target} TYPE)
  if(RILO_SANITIZE AND NOT WIN32 AND kind STREQUAL "EXECUTABLE")
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# In a batched build (RILO_UNITY) a test program compiles GoogleTest, GoogleMock and the
# JSON library the peers speak once, as a precompiled header, instead of in every batch.
# Test programs share one such header: the first program makes it, the others reuse it
# (their flags are the same; -Winvalid-pch says so should they ever drift apart). Libraries
# compile as position-independent code and keep their own.
function(rilo_test_pch target)
  if(NOT RILO_UNITY)
    return()
  endif()
  get_target_property(kind ${target} TYPE)
  get_property(host GLOBAL PROPERTY RILO_TEST_PCH_HOST)
  if(kind STREQUAL "EXECUTABLE" AND host)
    target_precompile_headers(${target} REUSE_FROM ${host})
    return()
  endif()
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  if(NOT WIN32)
    target_precompile_headers(${target} PRIVATE <nlohmann/json.hpp>)
  endif()
  if(kind STREQUAL "EXECUTABLE")
    set_property(GLOBAL PROPERTY RILO_TEST_PCH_HOST ${target})
  endif()
endfunction()

# rilo_tests(LIB DIR [LIBS ...]): *_test.cpp → <LIB>_unit_tests (label unit),
# *_it.cpp → <LIB>_integration_tests (label integration).
function(rilo_tests lib dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB unit_srcs CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  file(GLOB it_srcs CONFIGURE_DEPENDS ${dir}/*_it.cpp)
  if(unit_srcs)
    add_executable(${lib}_unit_tests ${unit_srcs})
    target_link_libraries(${lib}_unit_tests PRIVATE ${lib} ${ARG_LIBS} GTest::gtest_main GTest::gmock)
    rilo_gtest_suites(${lib}_unit_tests LABELS unit)
    rilo_test_paths(${lib}_unit_tests)
    rilo_test_pch(${lib}_unit_tests)
  endif()
  if(it_srcs)
    add_executable(${lib}_integration_tests ${it_srcs})
    target_link_libraries(${lib}_integration_tests PRIVATE ${lib} ${ARG_LIBS} GTest::gtest_main GTest::gmock)
    rilo_gtest_suites(${lib}_integration_tests LABELS integration)
    rilo_test_paths(${lib}_integration_tests)
    rilo_test_pch(${lib}_integration_tests)
  endif()
endfunction()
