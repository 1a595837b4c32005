#pragma once
// The files of the project's layers kept from every output: the user may add, remove or
// re-source layers while the dialog is open, so they are named anew each time an export asks
// whether its target exists, the first thing it does with the chosen file.

#include "platform/IFileSystem.h"

#include <QPointer>
#include <memory>
#include <qgsproject.h>

namespace tarnwick::qgis {

// Protects the files behind the project's layers as they are now.
void ProtectProjectInputs(const QgsProject& project);

// The host's file system, protecting the project's files before each question it answers.
class ProjectInputsGuard final : public IFileSystem {
public:
    ProjectInputsGuard(std::shared_ptr<IFileSystem> files, QgsProject& project)
        : files_(std::move(files)), project_(&project) {}

    std::string Dir(const std::string& path) override;
    std::unique_ptr<ITextOutput> OpenForOutput(const std::string& path,
                                               bool replaceExisting) override {
        return files_->OpenForOutput(path, replaceExisting);
    }

private:
    std::shared_ptr<IFileSystem> files_;
    QPointer<QgsProject> project_;
};

} // namespace tarnwick::qgis
