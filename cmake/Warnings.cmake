# Flags every target of the project takes.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE -Wall -Wextra -Wshadow)
option(TARNWICK_WERROR "Treat warnings as errors (developer builds)" ON)
if(TARNWICK_WERROR)
    target_compile_options(project_warnings INTERFACE -Werror)
endif()
