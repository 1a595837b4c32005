# The system's GoogleTest; nothing is downloaded.
find_package(GTest REQUIRED)
include(GoogleTest)

# tarnwick_add_test(NAME [ONE_PROCESS] SOURCES... LIBS ...)
# ONE_PROCESS runs the whole program as one test, for programs that start a server once for all
# their tests; a test it skips (the server could not start) shows the program as skipped.
function(tarnwick_add_test name)
    cmake_parse_arguments(T "ONE_PROCESS" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main project_warnings)
    if(T_ONE_PROCESS)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "LC_ALL=C"
            SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "LC_ALL=C")
    endif()
endfunction()
