#pragma once
// The host application over a QGIS project: its document is the project's map, its main window
// the handle the host's window system gave the QGIS main window.

#include "platform/IApplication.h"
#include "platform/qgis/QgisMap.h"

#include <memory>

namespace tarnwick::qgis {

class QgisMapDocument final : public IMxDocument {
public:
    explicit QgisMapDocument(QgsProject& project) : map_(std::make_shared<QgisMap>(project)) {}

    std::shared_ptr<IMap> FocusMap() override { return map_; }

private:
    std::shared_ptr<QgisMap> map_;
};

class QgisApplication final : public IApplication {
public:
    QgisApplication(QgsProject& project, WindowHandle window)
        : document_(std::make_shared<QgisMapDocument>(project)), window_(window) {}

    std::shared_ptr<IDocument> Document() override { return document_; }
    WindowHandle hWnd() override { return window_; }

private:
    std::shared_ptr<QgisMapDocument> document_;
    WindowHandle window_;
};

} // namespace tarnwick::qgis
