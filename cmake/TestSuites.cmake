# One CTest test per GoogleTest suite of a test program: `ctest` runs each suite in its own process
# (--gtest_filter=Suite.*) instead of starting the program once per test case. Starting the program
# costs more than most of its cases take (a large binary, and under the sanitizers its shadow memory),
# so per-case processes cost most of the test time. A suite's cases fail and print as usual.
#
# The suites are listed when ctest starts (the program need not run at build time). Bigger suites get
# a higher COST, so ctest starts them first and a run on few cores does not end on one long suite.
# -DTESSARY_TEST_PER_CASE=ON registers every case on its own again (gtest_discover_tests).
#
#   tessary_add_test_suites(TARGET [SLOW suite ...] [PROPERTIES name value ...])
# SLOW names suites known to take long, started before all others.

set(TESSARY_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestSuitesList.cmake)

function(tessary_add_test_suites target)
    cmake_parse_arguments(ARG "" "" "SLOW;PROPERTIES" ${ARGN})
    set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    set(properties "")
    foreach(item ${ARG_PROPERTIES})
        string(APPEND properties " [==[${item}]==]")
    endforeach()
    file(GENERATE OUTPUT ${ctest_file} CONTENT
"set(TEST_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(TEST_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(TEST_PROPERTIES ${properties})
set(SLOW_SUITES [==[${ARG_SLOW}]==])
include([==[${TESSARY_TEST_SUITES_SCRIPT}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${ctest_file})
endfunction()
