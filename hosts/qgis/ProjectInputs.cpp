/*
 * Protects the files of the project's layers anew before passing each Dir question on; once the
 * project is gone, questions just pass through.
 */
#include "hosts/qgis/ProjectInputs.h"

#include "platform/gdal/ProtectedDatasets.h"
#include "platform/qgis/QgisLayerFiles.h"

namespace tarnwick::qgis {

void ProtectProjectInputs(const QgsProject& project) {
    gdal::ProtectDatasetFiles(LayerFileNames(project));
}

std::string ProjectInputsGuard::Dir(const std::string& path) {
    if (!project_.isNull()) {
        ProtectProjectInputs(*project_);
    }
    return files_->Dir(path);
}

} // namespace tarnwick::qgis
