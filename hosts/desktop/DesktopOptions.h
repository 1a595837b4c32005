#pragma once
// The command line of the desktop host: the datasets that make the map, its spatial reference,
// and the clicks a script may ask for at start.

#include "platform/gdal/GdalConfigOptions.h"
#include "platform/gdal/GdalSourceOptions.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace tarnwick::desktop {

struct DesktopOptions {
    // None: an empty map, whose datasets File > Open chooses.
    std::vector<std::string> datasets;
    // Any text PROJ understands; empty: that of the first layer that has one.
    std::string srs;
    // Area and Perimeter on the ellipsoid of the map reference's datum, in m² and m.
    bool geodesic = false;
    // Clicks the command once the main window is up.
    bool openDialog = false;
    // Then chooses this layer in the dialog, under the kind it is listed as; implies openDialog.
    std::string chooseLayer;
    // Then clicks Export with this file typed into Save As, an existing file replaced, and ends
    // when the export does; boxes and reports go to standard error. Needs chooseLayer.
    std::string exportTo;
    bool help = false;
    bool version = false;
    // How the datasets are opened and read, as GDAL's tools take it; the configuration options
    // are set before anything is opened.
    gdal::GdalSourceOptions source;
    std::vector<gdal::ConfigOption> config;
};

// A command line that does not make sense; the host prints it with the usage and exits 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

DesktopOptions ParseDesktopArguments(const std::vector<std::string>& arguments);

extern const std::string kDesktopUsage;

} // namespace tarnwick::desktop
