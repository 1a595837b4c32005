# The system's GoogleTest; nothing is downloaded.
find_package(GTest REQUIRED)
include(GoogleTest)

# tarnwick_add_test(NAME SOURCES... LIBS ...)
function(tarnwick_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main project_warnings)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "LC_ALL=C")
endfunction()
