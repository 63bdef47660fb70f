# Registers a test binary's cases with ctest one test suite per process instead of one case per
# process. Under the sanitizers a process costs a third of a second to a second of CPU before its
# first case runs, more than most cases themselves, so the suite of a CI run spends less than half
# the CPU this way. Run after each link of the binary (cmake -P), it lists the cases and writes a
# ctest file with:
#   - one test per suite, named after it ("LinkKernel"), running "--gtest_filter=LinkKernel.*";
#   - one test of its own for each case whose suite or name holds "Slow" ("Suite.CaseSlow"), left
#     out of its suite's filter, so a stage can leave the slow cases out by name as before;
#   - each process writing its cases' results to RESULTS/<test>.xml, from which scripts/test counts
#     cases rather than processes.
# Variables: BIN (the binary), OUT (the ctest file to write), LABELS (a ;-list, passed escaped as
# a ,-list), RESULTS (a folder for the result files), TIMEOUT (seconds for one discovery).
cmake_minimum_required(VERSION 3.20)

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "${BIN}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT ${TIMEOUT})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Listing the cases of ${BIN} failed (${status}):\n${listing}\n${errors}")
endif()

string(REPLACE "," ";" labels "${LABELS}")

# gtest's listing: a suite line "Suite." (maybe "  # TypeParam = ...") then its cases indented by
# two blanks (maybe "  # GetParam() = ..."). Semicolons cannot occur in C++ identifiers.
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "[ ]+#.*$" "" line "${line}")
  if(line MATCHES "^  ([^ ].*)$")
    if(suite STREQUAL "")
      continue()
    endif()
    list(APPEND cases_${suite_key} "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    string(MAKE_C_IDENTIFIER "${suite}" suite_key)
    list(APPEND suites "${suite}")
    set(cases_${suite_key})
  endif()
endforeach()

set(body "")
macro(add_batch name filter)
  string(MAKE_C_IDENTIFIER "${name}" file)
  string(APPEND body
    "add_test([=[${name}]=] \"${BIN}\" [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${name}]=] PROPERTIES LABELS \"${labels}\"\n"
    "  ENVIRONMENT \"QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;GTEST_OUTPUT=xml:${RESULTS}/${file}.xml\")\n")
endmacro()

list(REMOVE_DUPLICATES suites)
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" suite_key)
  set(slow)
  set(rest 0)
  foreach(case IN LISTS cases_${suite_key})
    if("${suite}.${case}" MATCHES "Slow")
      list(APPEND slow "${case}")
    else()
      math(EXPR rest "${rest} + 1")
    endif()
  endforeach()
  if(suite MATCHES "Slow")
    # The whole suite is slow: its one test already holds the word.
    set(slow)
    list(LENGTH cases_${suite_key} rest)
  endif()
  if(rest GREATER 0)
    set(filter "${suite}.*")
    if(slow)
      list(TRANSFORM slow PREPEND "${suite}." OUTPUT_VARIABLE excluded)
      list(JOIN excluded ":" excluded)
      string(APPEND filter "-${excluded}")
    endif()
    add_batch("${suite}" "${filter}")
  endif()
  foreach(case IN LISTS slow)
    add_batch("${suite}.${case}" "${suite}.${case}")
  endforeach()
endforeach()

file(WRITE "${OUT}.new" "${body}")
file(RENAME "${OUT}.new" "${OUT}")
