#pragma once
// Handles on one OGR layer, one for each reader at a time. An OGR layer has a single reading
// position and attribute filter, so two cursors, or a count during a walk, must not share one:
// a reader takes a free handle, or opens the dataset once more when all are taken. Readers on
// several threads may take and give back handles at the same time.

#include "platform/gdal/GdalDataset.h"
#include "platform/gdal/GdalLayerInfo.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class OGRLayer;

namespace tarnwick::gdal {

// An OGR layer on an open dataset. For the result of a statement, `dataset` holds the result set
// too, released before the dataset closes, so that whatever holds it may read the layer.
struct LayerOnDataset {
    DatasetPtr dataset;
    OGRLayer* layer = nullptr;
};

// The layer `info` reads from, on a dataset opened as its own was: its layer of that index, or
// the result of its statement. None when the dataset no longer has that layer or the statement
// fails; GDAL says why to the collector in scope.
LayerOnDataset AttachLayer(DatasetPtr dataset, const GdalLayerInfo& info);

// Sets what every handle of the layer reads with: the spatial filter, on its geometry column,
// and no other geometry column read.
void PrepareLayer(OGRLayer& layer, const GdalLayerInfo& info);

class GdalLayerReaders : public std::enable_shared_from_this<GdalLayerReaders> {
public:
    // Lends a handle until it is released or destroyed.
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        ~Lease() { Release(); }

        explicit operator bool() const { return layer_ != nullptr; }
        OGRLayer& Layer() const { return *layer_; }
        const DatasetPtr& Dataset() const { return dataset_; }
        void Release();

    private:
        friend class GdalLayerReaders;
        std::shared_ptr<GdalLayerReaders> owner_;
        DatasetPtr dataset_;
        OGRLayer* layer_ = nullptr;
        bool first_ = false;
    };

    // The first handle is the layer already open, prepared here. Each dataset
    // opened once more is first given to `prepare`, when there is one. Once a dataset cannot be
    // opened again, or `prepare` refuses it, readers that `sharesWhenRefused` wait for a handle
    // to come back rather than fail: a server that allows few connections still gives every
    // reader one in turn. Only for readers that never wait for one another while they hold a
    // handle.
    GdalLayerReaders(std::shared_ptr<const GdalLayerInfo> info, LayerOnDataset first,
                     std::function<void(GDALDataset&)> prepare = {},
                     bool sharesWhenRefused = false);

    // A handle no one else reads from, filtered by the OGR attribute filter ("" for all
    // features) and reading from the start. Raises kMapDataError with GDAL's message naming the
    // layer when OGR refuses the filter or the dataset cannot be opened again.
    Lease Acquire(const std::string& where);
    // Closes the idle handles opened after the first; a later Acquire opens them again.
    void CloseIdle() noexcept;

private:
    struct Handle {
        DatasetPtr dataset;
        OGRLayer* layer = nullptr;
        bool first = false; // the dataset already open, which stays
    };
    Handle OpenAnother();
    Handle OpenAnotherOrWait();
    void Return(Handle handle);
    Handle TakeIdle();

    std::shared_ptr<const GdalLayerInfo> info_;
    std::function<void(GDALDataset&)> prepare_;
    const bool sharesWhenRefused_;
    std::mutex idleLock_;
    std::condition_variable returned_;
    bool refused_ = false; // guarded by idleLock_
    std::vector<Handle> idle_;
};

} // namespace tarnwick::gdal
