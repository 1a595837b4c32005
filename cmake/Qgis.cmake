# QGIS 3.22 as Debian ships it: its find module lives in /usr/share/qgis. Built when QGIS is
# found (TARNWICK_WITH_QGIS, see OptionalParts.cmake). The targets Qgis::Core and Qgis::Gui carry
# the headers as system headers, keeping their warnings out.
include(OptionalParts)
list(APPEND CMAKE_MODULE_PATH /usr/share/qgis)
find_package(QGIS QUIET)
find_package(Qt5 QUIET COMPONENTS Widgets Xml)
if(QGIS_FOUND AND Qt5Widgets_FOUND AND Qt5Xml_FOUND)
    set(tarnwick_qgis_found ON)
else()
    set(tarnwick_qgis_found OFF)
endif()
tarnwick_optional_part(TARNWICK_WITH_QGIS ${tarnwick_qgis_found}
    "The map model over QGIS projects and the QGIS plug-in" "libqgis-dev")
if(NOT TARNWICK_WITH_QGIS)
    return()
endif()

# Every target that includes QGIS's core headers needs Qt5::Widgets too.
add_library(Qgis::Core INTERFACE IMPORTED GLOBAL)
target_include_directories(Qgis::Core SYSTEM INTERFACE ${QGIS_INCLUDE_DIR})
target_link_libraries(Qgis::Core INTERFACE ${QGIS_CORE_LIBRARY} Qt5::Widgets Qt5::Xml)
add_library(Qgis::Gui INTERFACE IMPORTED GLOBAL)
target_link_libraries(Qgis::Gui INTERFACE Qgis::Core ${QGIS_GUI_LIBRARY})
# The find module may find the plug-ins through /lib, a link to /usr/lib on Debian.
file(REAL_PATH "${QGIS_PLUGIN_DIR}" qgis_plugin_dir)
set(TARNWICK_QGIS_PLUGIN_DIR ${qgis_plugin_dir} CACHE PATH
    "Where the QGIS plug-in is installed (QGIS's own plug-in directory by default)")
