# Parts of the build that need more than the command-line export does (Qt, QGIS, GoogleTest,
# help2man). Each is AUTO by default: built when what it needs is found, left out with a message
# saying what to install when not, decided afresh at every configure so that installing the
# package later is enough. ON makes a missing dependency an error; OFF leaves the part out.
#
# tarnwick_optional_part(<option> <found> <what the part is> <what to install>)
# sets <option> to ON or OFF for the rest of the configure.
function(tarnwick_optional_part option found description install)
    set(${option} AUTO CACHE STRING "${description}: ON, OFF or AUTO (when found)")
    set_property(CACHE ${option} PROPERTY STRINGS AUTO ON OFF)
    set(requested "$CACHE{${option}}")
    if(requested STREQUAL "AUTO")
        if(found)
            set(value ON)
            message(STATUS "${description}: on")
        else()
            set(value OFF)
            message(STATUS "${description}: off (not found: install ${install}, "
                           "or set -D${option}=ON to require it)")
        endif()
    elseif(requested)
        if(NOT found)
            message(FATAL_ERROR "${option} is ON but ${install} was not found: install it, "
                                "or configure with -D${option}=OFF")
        endif()
        set(value ON)
        message(STATUS "${description}: on")
    else()
        set(value OFF)
        message(STATUS "${description}: off (${option}=OFF)")
    endif()
    set(${option} ${value} PARENT_SCOPE)
endfunction()
