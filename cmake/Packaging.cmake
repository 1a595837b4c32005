# The Debian packages, one a component: tarnwick2xl (the command-line host), tarnwick2xl-desktop
# and qgis-plugin-tarnwick2xl. Their Depends come from dpkg-shlibdeps over the built programs.
# scripts/package.sh builds them with Debian's hardening flags.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick2xl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tarnwick2xl developers <tarnwick2xl@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Whatever the packager's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_COMPONENTS_ALL cli)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME tarnwick2xl)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION science)
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "export a map layer's feature properties to a workbook, XML or text
tarnwick2xl exports the identifier, area, perimeter, centroid, vertices and
chosen attribute fields of a GIS layer's features, each shape first projected
into the map's spatial reference, to an .xls or .xlsx workbook, an XML file or
a tab-delimited text file. It reads any vector dataset GDAL reads.")
# Nothing loads the completion on a stock Debian without bash-completion, which apt installs
# with a recommended package by default.
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS bash-completion)

if(TARGET tarnwick2xl-desktop)
    list(APPEND CPACK_COMPONENTS_ALL desktop)
    set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME tarnwick2xl-desktop)
    set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION science)
    # The dialog asks for Liberation Sans, and falls back on another font without it.
    set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS fonts-liberation2)
    set(CPACK_COMPONENT_DESKTOP_DESCRIPTION
        "feature properties export over a map window
tarnwick2xl-desktop shows GIS datasets as a map in a window, with their layers
in a table of contents and the feature properties export command on its
toolbar. The command's dialog exports a layer's identifier, measures,
vertices and fields to a workbook, an XML file or a tab-delimited text file.")
endif()

if(TARGET tarnwick2xlplugin)
    list(APPEND CPACK_COMPONENTS_ALL qgis_plugin)
    set(CPACK_DEBIAN_QGIS_PLUGIN_PACKAGE_NAME qgis-plugin-tarnwick2xl)
    set(CPACK_DEBIAN_QGIS_PLUGIN_PACKAGE_SECTION science)
    set(CPACK_DEBIAN_QGIS_PLUGIN_PACKAGE_ENHANCES qgis)
    set(CPACK_DEBIAN_QGIS_PLUGIN_PACKAGE_RECOMMENDS fonts-liberation2)
    # The Processing provider is Python over the command-line host of the same version.
    set(CPACK_DEBIAN_QGIS_PLUGIN_PACKAGE_DEPENDS
        "tarnwick2xl (= ${CPACK_PACKAGE_VERSION}), python3-qgis, python3-gdal")
    # The system settings file that enables the provider is the administrator's to change.
    set(CPACK_DEBIAN_QGIS_PLUGIN_PACKAGE_CONTROL_EXTRA
        ${CMAKE_CURRENT_SOURCE_DIR}/packaging/qgis-plugin/conffiles)
    set(CPACK_COMPONENT_QGIS_PLUGIN_DESCRIPTION
        "QGIS plug-in exporting feature properties to a workbook, XML or text
This plug-in adds to QGIS a toolbar button and a Vector menu entry that export
the identifier, measures, vertices and fields of a layer's features,
projected into the project's CRS, to a workbook, an XML file or a
tab-delimited text file, and the Processing algorithm
tarnwick2xl:exportproperties for the Toolbox, models, batch runs,
processing.run and qgis_process.")
endif()

include(CPack)
