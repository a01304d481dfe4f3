# rilo_gtest_suites(TARGET LABELS <labels> [PROPERTIES <prop value>...] [TIMEOUT seconds])
#
# Registers one ctest test per GoogleTest suite of TARGET ("Suite.*"), found when ctest starts
# (like gtest_discover_tests in PRE_TEST mode, also through the cross build's emulator).
# A suite's cases share one process: under the sanitizers a process start costs more than
# most cases take, and every case still sets its fixture up anew and reports on its own in
# the suite's output. Each suite test carries how many cases it runs in the property
# RILO_CASES (scripts/test adds them up). The ctest name is "<program>.<Suite>" with the
# program's "rilo_" and "_tests" left out, e.g. "tv_integration.RentalChaos".
set(_RILO_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/gtest_suites_impl.cmake)

function(rilo_gtest_suites target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LABELS;PROPERTIES" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  set(tests_file "${base}_tests.cmake")
  get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  if(NOT emulator AND CMAKE_CROSSCOMPILING_EMULATOR)
    set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${tests_file}\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    set(RILO_EXE [==[$<TARGET_FILE:${target}>]==])\n"
    "    set(RILO_EMULATOR [==[${emulator}]==])\n"
    "    set(RILO_LABELS [==[${ARG_LABELS}]==])\n"
    "    set(RILO_PROPERTIES [==[${ARG_PROPERTIES}]==])\n"
    "    set(RILO_TESTS_FILE [==[${tests_file}]==])\n"
    "    set(RILO_LIST_TIMEOUT ${ARG_TIMEOUT})\n"
    "    include(\"${_RILO_GTEST_SUITES_SCRIPT}\")\n"
    "  endif()\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
