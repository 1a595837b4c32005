# Flags every target of the project takes.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE -Wall -Wextra -Wshadow)
# A developer's and CI's setting: a user's or a packager's build must not fail on a warning a
# newer or older compiler invents.
option(TARNWICK_WERROR "Treat warnings as errors (developer builds and CI)" OFF)
if(TARNWICK_WERROR)
    target_compile_options(project_warnings INTERFACE -Werror)
endif()
