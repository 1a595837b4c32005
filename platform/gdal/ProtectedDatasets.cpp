/*
 * Collects the files behind both lists of names and hands them to posix::ProtectInputs in a single
 * call, because a later call would replace the files of an earlier one.
 */
#include "platform/gdal/ProtectedDatasets.h"

#include "platform/gdal/GdalInputFiles.h"
#include "platform/posix/ProtectedInputs.h"

namespace tarnwick::gdal {

void ProtectDatasetFiles(const std::vector<std::string>& datasets,
                         const std::vector<std::string>& gdalFiles) {
    std::vector<std::string> inputs;
    for (const auto* names : {&datasets, &gdalFiles}) {
        for (const auto& name : *names) {
            const auto files = InputFilesBehind(name);
            inputs.insert(inputs.end(), files.begin(), files.end());
        }
    }
    posix::ProtectInputs(inputs);
}

} // namespace tarnwick::gdal
