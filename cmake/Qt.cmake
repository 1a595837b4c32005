find_package(Qt5 REQUIRED COMPONENTS Widgets)
if(TARNWICK_BUILD_TESTS)
    find_package(Qt5 REQUIRED COMPONENTS Test)
endif()
