# Run by ctest (through a directory's TEST_INCLUDE_FILES) before the tests:
# lists the test suites of one GoogleTest program and adds one ctest test per
# suite, "<program>.<Suite>", which runs the suite's tests in one process.
#
# One process per suite rather than per test: starting a test program (about
# a hundred shared libraries to map and relocate) costs more than most of its
# tests, and a suite's fixture is the unit its tests are written against.
#
# Input variables: TEST_PROGRAM, TEST_NAME, TEST_LIST_FILE (the generated
# add_test lines, kept until the program changes), TEST_DIR (working folder),
# TEST_ENVIRONMENT, TEST_LABELS, TEST_TIMEOUT (seconds for one test; a suite
# gets more with more tests), TEST_RESOURCE_LOCK (what the program's suites
# hold that no other test may hold at the same time, as fixed ports).

if(EXISTS "${TEST_LIST_FILE}" AND "${TEST_LIST_FILE}" IS_NEWER_THAN "${TEST_PROGRAM}"
   AND "${TEST_LIST_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}"
   AND "${TEST_LIST_FILE}" IS_NEWER_THAN "${CMAKE_PARENT_LIST_FILE}")
  include("${TEST_LIST_FILE}")
  return()
endif()

execute_process(
  COMMAND "${TEST_PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_DIR}"
  RESULT_VARIABLE listed
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  TIMEOUT 120)
if(NOT listed EQUAL 0)
  # A program that cannot list its tests is one failing test, not a silent gap.
  add_test("${TEST_NAME}.list" "${TEST_PROGRAM}" --gtest_list_tests)
  return()
endif()

# The listing: "Suite." lines (maybe with "  # TypeParam = ...") followed by
# "  Test" lines (maybe with "  # GetParam() = ...").
# The comments go first: a parameter's text may hold list separators or brackets.
string(REGEX REPLACE "  # [^\n]*" "" listing "${listing}")
string(REGEX REPLACE "[][;]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
  elseif(suite AND line MATCHES "^  ([^ ]+)")
    # DISABLED_ tests stay out of the count; a suite of only those is left out.
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
      # A suite is new when this listing has not met it: ctest includes every
      # program's listing in one scope, where another program's count of the
      # same suite name may stand (list(FIND): ctest keeps the old policies).
      list(FIND suites "${suite}" known)
      if(known EQUAL -1)
        list(APPEND suites "${suite}")
        set("count_${suite}" 0)
      endif()
      math(EXPR "count_${suite}" "${count_${suite}} + 1")
    endif()
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  set(n ${count_${suite}})
  # One test's time for the first test, a third of it for each further one,
  # at most three times one test's time.
  math(EXPR timeout "${TEST_TIMEOUT} + (${n} - 1) * ${TEST_TIMEOUT} / 3")
  math(EXPR most "${TEST_TIMEOUT} * 3")
  if(timeout GREATER most)
    set(timeout ${most})
  endif()
  set(name "${TEST_NAME}.${suite}")
  string(APPEND script
    "add_test(\"${name}\" \"${TEST_PROGRAM}\" \"--gtest_filter=${suite}.*\")\n"
    "set_tests_properties(\"${name}\" PROPERTIES WORKING_DIRECTORY \"${TEST_DIR}\""
    " TIMEOUT ${timeout} ENVIRONMENT \"${TEST_ENVIRONMENT}\" LABELS \"${TEST_LABELS}\")\n")
  if(TEST_RESOURCE_LOCK)
    string(APPEND script "set_tests_properties(\"${name}\" PROPERTIES RESOURCE_LOCK \"${TEST_RESOURCE_LOCK}\")\n")
  endif()
endforeach()
foreach(suite IN LISTS suites)
  unset("count_${suite}")
endforeach()
file(WRITE "${TEST_LIST_FILE}" "${script}")
include("${TEST_LIST_FILE}")
