#pragma once
// An in-memory map model: application, document, map and layers, built by tests and examples.
// Every part can be told to fail, so that the system's error handling can be tried.

#include "platform/IApplication.h"
#include "platform/IGeometry.h"
#include "platform/ILayer.h"
#include "platform/IMap.h"

#include <memory>
#include <string>
#include <vector>

namespace tarnwick::memory {

class MemoryMap final : public IMap {
public:
    int32_t LayerCount() override;
    std::shared_ptr<ILayer> Layer(int32_t index) override;
    std::shared_ptr<ISpatialReference> SpatialReference() override { return spatialReference_; }

    void AddLayer(std::shared_ptr<ILayer> layer) { layers_.push_back(std::move(layer)); }
    void SetSpatialReference(std::shared_ptr<ISpatialReference> reference) {
        spatialReference_ = std::move(reference);
    }

    // How often the layers were counted and read, so that a test can hold a run to one walk.
    int layerCounts = 0;
    int layerReads = 0;

private:
    std::vector<std::shared_ptr<ILayer>> layers_;
    std::shared_ptr<ISpatialReference> spatialReference_;
};

class MemoryDocument final : public IMxDocument {
public:
    explicit MemoryDocument(std::shared_ptr<IMap> focusMap) : focusMap_(std::move(focusMap)) {}
    std::shared_ptr<IMap> FocusMap() override { return focusMap_; }
    void SetFocusMap(std::shared_ptr<IMap> focusMap) { focusMap_ = std::move(focusMap); }

private:
    std::shared_ptr<IMap> focusMap_;
};

// A document that is not a map document.
class MemoryOtherDocument final : public IDocument {};

class MemoryApplication final : public IApplication {
public:
    explicit MemoryApplication(std::shared_ptr<IDocument> document, WindowHandle mainWindow = 1)
        : document_(std::move(document)), mainWindow_(mainWindow) {}
    std::shared_ptr<IDocument> Document() override { return document_; }
    WindowHandle hWnd() override { return mainWindow_; }
    void SetDocument(std::shared_ptr<IDocument> document) { document_ = std::move(document); }

private:
    std::shared_ptr<IDocument> document_;
    WindowHandle mainWindow_;
};

class MemoryGroupLayer final : public IGroupLayer {
public:
    explicit MemoryGroupLayer(std::string name) : name_(std::move(name)) {}
    std::string Name() override { return name_; }
    int32_t Count() override;
    std::shared_ptr<ILayer> Layer(int32_t index) override;
    void Add(std::shared_ptr<ILayer> layer) { members_.push_back(std::move(layer)); }

private:
    std::string name_;
    std::vector<std::shared_ptr<ILayer>> members_;
};

// A layer of another kind, such as a raster.
class MemoryRasterLayer final : public ILayer {
public:
    explicit MemoryRasterLayer(std::string name) : name_(std::move(name)) {}
    std::string Name() override { return name_; }

private:
    std::string name_;
};

// Builds a group layer holding the given members, for short fixtures.
std::shared_ptr<MemoryGroupLayer> MakeGroup(std::string name,
                                            std::vector<std::shared_ptr<ILayer>> members);

// An application over a map document whose focus map holds the given top-level layers.
struct MemoryMapFixture {
    std::shared_ptr<MemoryMap> map;
    std::shared_ptr<MemoryDocument> document;
    std::shared_ptr<MemoryApplication> application;
};
MemoryMapFixture MakeMapApplication(std::vector<std::shared_ptr<ILayer>> layers);

} // namespace tarnwick::memory
