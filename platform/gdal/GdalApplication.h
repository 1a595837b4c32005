#pragma once
// The host application over a map document made of GDAL/OGR datasets.

#include "platform/IApplication.h"
#include "platform/gdal/GdalMapDocument.h"

#include <memory>

namespace tarnwick::gdal {

class GdalApplication final : public IApplication {
public:
    GdalApplication(std::shared_ptr<GdalMapDocument> document, WindowHandle window)
        : document_(std::move(document)), window_(window) {}

    std::shared_ptr<IDocument> Document() override { return document_; }
    WindowHandle hWnd() override { return window_; }

private:
    std::shared_ptr<GdalMapDocument> document_;
    WindowHandle window_;
};

} // namespace tarnwick::gdal
