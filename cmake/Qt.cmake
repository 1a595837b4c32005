find_package(Qt5 REQUIRED COMPONENTS Widgets Test)
