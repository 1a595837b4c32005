# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer on every target of the build,
# the executable the end-to-end tests run included. Any undefined behaviour aborts the process, so
# a test cannot pass over it.
option(TARNWICK_SANITIZE "Build every target with -fsanitize=address,undefined" OFF)
if(TARNWICK_SANITIZE)
    set(TARNWICK_SANITIZER_FLAGS
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options(${TARNWICK_SANITIZER_FLAGS})
    add_link_options(${TARNWICK_SANITIZER_FLAGS})
endif()

# ThreadSanitizer, for the export's workers: a build of its own, as it cannot be combined with
# AddressSanitizer.
option(TARNWICK_SANITIZE_THREADS "Build every target with -fsanitize=thread" OFF)
if(TARNWICK_SANITIZE_THREADS)
    if(TARNWICK_SANITIZE)
        message(FATAL_ERROR "TARNWICK_SANITIZE and TARNWICK_SANITIZE_THREADS exclude each other")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
