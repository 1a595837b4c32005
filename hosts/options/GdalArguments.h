#pragma once
// The options through which both hosts take GDAL's own, spelt as GDAL's tools spell them:
// --oo (--open-option), --config, --sql, --dialect, --spat, --spat-srs, --geom-field.

#include "hosts/options/OptionScanner.h"
#include "platform/gdal/GdalConfigOptions.h"
#include "platform/gdal/GdalSourceOptions.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace tarnwick::hostopts {

// To scan beside a host's own options.
std::span<const OptionSpec> GdalOptionSpecs();

struct GdalArguments {
    gdal::GdalSourceOptions source; // its box's reference is spatialFilterSrs until checked
    std::string spatialFilterSrs;
    std::vector<gdal::ConfigOption> config;
};

// Takes the scanned option when it is one of these; false for any other. Raises OptionError for
// a wrong value, whose message shows no secret the value may hold.
bool TakeGdalArgument(const ScannedArgument& argument, GdalArguments& into);

// The options as OpenDatasets takes them. Raises OptionError for options that need others
// (--dialect needs --sql, --spat-srs --spat) or a statement given with other than one dataset.
gdal::GdalSourceOptions CheckedSourceOptions(const GdalArguments& arguments, size_t datasetCount);

// The lines of a usage text that describe these options.
extern const char* const kGdalArgumentsUsage;

} // namespace tarnwick::hostopts
