# Run by ctest (see GTestSuites.cmake): lists the program's cases and writes one add_test per
# suite into RILO_TESTS_FILE.
set(cmd ${RILO_EMULATOR} "${RILO_EXE}" --gtest_list_tests)
execute_process(COMMAND ${cmd} OUTPUT_VARIABLE listing ERROR_VARIABLE listing_err
  RESULT_VARIABLE rc TIMEOUT ${RILO_LIST_TIMEOUT})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${RILO_EXE} failed (${rc}):\n${listing}\n${listing_err}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(suite "")
set(cases 0)
get_filename_component(program "${RILO_EXE}" NAME_WE)
string(REGEX REPLACE "^rilo_" "" program "${program}")
string(REGEX REPLACE "_tests$" "" program "${program}")
macro(_rilo_flush)
  if(suite AND cases GREATER 0)
    # Parameterised suites keep gtest's prefix ("Prefix/Suite").
    set(name "${program}.${suite}")
    # ctest's --timeout is meant for one case; a suite gets a minute more for each case.
    math(EXPR timeout "300 + 60 * ${cases}")
    string(APPEND script
      "add_test([==[${name}]==] ${RILO_EMULATOR} [==[${RILO_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${RILO_LABELS}]==] RILO_CASES ${cases} TIMEOUT ${timeout} ${RILO_PROPERTIES})\n")
  endif()
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    _rilo_flush()
    set(suite "${CMAKE_MATCH_1}")
    set(cases 0)
  elseif(line MATCHES "^  [^ ]" AND NOT line MATCHES "^  DISABLED_")
    math(EXPR cases "${cases} + 1")
  endif()
endforeach()
_rilo_flush()
file(WRITE "${RILO_TESTS_FILE}" "${script}")
