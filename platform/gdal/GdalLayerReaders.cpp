/*
 * Keeps a pool of open handles on one layer and lends them out, so that several readers can walk
 * it at once. Acquire takes an idle handle, opens another or waits for one, then sets the
 * attribute filter; Lease::Release hands it back through Return. AttachLayer and PrepareLayer give
 * each new handle the same layer and spatial filter as the first. idleLock_ guards idle_ and
 * refused_, and is not held while a dataset is opened.
 */
#include "platform/gdal/GdalLayerReaders.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/gdal/GdalErrorCollector.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace tarnwick::gdal {

LayerOnDataset AttachLayer(DatasetPtr dataset, const GdalLayerInfo& info) {
    if (info.sql.empty()) {
        OGRLayer* layer = dataset->GetLayer(info.layerIndex);
        // An index alone could name another layer once the dataset has changed, so the name must
        // match too; an empty result tells the caller.
        if (layer == nullptr || info.ogrName != layer->GetName()) {
            return {};
        }
        return {std::move(dataset), layer};
    }
    OGRLayer* result = dataset->ExecuteSQL(info.sql.c_str(), nullptr,
                                           info.dialect.empty() ? nullptr : info.dialect.c_str());
    if (result == nullptr) {
        return {};
    }
    // Whoever holds the dataset through this pointer holds the result set as well.
    std::shared_ptr<OGRLayer> holder(result, [dataset](OGRLayer* layer) {
        // The captured dataset pointer keeps the dataset open until the result set is released.
        GdalErrorCollector releasing;
        dataset->ReleaseResultSet(layer);
    });
    return {DatasetPtr(holder, dataset.get()), result};
}

void PrepareLayer(OGRLayer& layer, const GdalLayerInfo& info) {
    GdalErrorCollector errors;
    OGRFeatureDefn& definition = *layer.GetLayerDefn();
    if (definition.GetGeomFieldCount() > 1) {
        CPLStringList ignored;
        for (int i = 0; i < definition.GetGeomFieldCount(); ++i) {
            const char* name = definition.GetGeomFieldDefn(i)->GetNameRef();
            if (i != info.geometryField) {
                // With two geometry columns and geometryField 1, only column 0 is ignored; OGR
                // knows an unnamed one as OGR_GEOMETRY.
                ignored.AddString(i == 0 && *name == '\0' ? "OGR_GEOMETRY" : name);
            }
        }
        layer.SetIgnoredFields(const_cast<const char**>(ignored.List()));
    }
    // Set once for the life of the handle: Acquire replaces only the attribute filter.
    if (info.spatialFilter) {
        layer.SetSpatialFilter(info.geometryField,
                               const_cast<OGRGeometry*>(info.spatialFilter.get()));
    }
}

GdalLayerReaders::Lease::Lease(Lease&& other) noexcept
    : owner_(std::move(other.owner_)), dataset_(std::move(other.dataset_)), layer_(other.layer_),
      first_(other.first_) {
    // Without this, both leases would give the same handle back.
    other.layer_ = nullptr;
}

GdalLayerReaders::Lease& GdalLayerReaders::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        Release();
        owner_ = std::move(other.owner_);
        dataset_ = std::move(other.dataset_);
        layer_ = other.layer_;
        first_ = other.first_;
        other.layer_ = nullptr;
    }
    return *this;
}

void GdalLayerReaders::Lease::Release() {
    // A null layer marks a lease already released, so a second call returns nothing to the pool.
    if (layer_ != nullptr && owner_) {
        owner_->Return(Handle{std::move(dataset_), layer_, first_});
    }
    owner_.reset();
    dataset_.reset();
    layer_ = nullptr;
}

GdalLayerReaders::GdalLayerReaders(std::shared_ptr<const GdalLayerInfo> info, LayerOnDataset first,
                                   std::function<void(GDALDataset&)> prepare,
                                   bool sharesWhenRefused)
    : info_(std::move(info)), prepare_(std::move(prepare)), sharesWhenRefused_(sharesWhenRefused) {
    PrepareLayer(*first.layer, *info_);
    idle_.push_back(Handle{std::move(first.dataset), first.layer, true});
}

GdalLayerReaders::Handle GdalLayerReaders::OpenAnother() {
    DatasetPtr dataset;
    try {
        dataset = OpenVectorDataset(info_->datasetPath, info_->openOptions);
    } catch (const Error& e) {
        Raise(errors::kMapDataError, kGdalSource,
              "Cannot read " + info_->Describe() + " again: " + e.Description());
    }
    // Taken before the pointer is moved into AttachLayer; attached then keeps the dataset alive
    // for prepare_.
    GDALDataset& opened = *dataset;
    LayerOnDataset attached;
    {
        GdalErrorCollector errors;
        attached = AttachLayer(std::move(dataset), *info_);
        if (attached.layer == nullptr) {
            Raise(errors::kMapDataError, kGdalSource,
                  "Cannot read " + info_->Describe() + " again: " +
                      (info_->sql.empty() ? "the dataset has changed" : errors.Message()));
        }
    }
    PrepareLayer(*attached.layer, *info_);
    if (prepare_) {
        prepare_(opened);
    }
    return Handle{std::move(attached.dataset), attached.layer};
}

GdalLayerReaders::Handle GdalLayerReaders::OpenAnotherOrWait() {
    if (!sharesWhenRefused_) {
        return OpenAnother();
    }
    std::unique_lock<std::mutex> lock(idleLock_);
    if (!refused_) {
        // Opened without the lock, so that other readers can give back and take handles meanwhile.
        // After one refusal, later callers go straight to the wait.
        lock.unlock();
        try {
            return OpenAnother();
        } catch (const Error&) {
            // Every handle there is belongs to a reader that gives it back when it is done.
            lock.lock();
            refused_ = true;
        }
    }
    // The wait has no time limit, so a thread must not come here while it holds the only lease
    // itself. The condition also covers a handle returned before the wait began.
    returned_.wait(lock, [this] { return !idle_.empty(); });
    Handle handle = std::move(idle_.back());
    idle_.pop_back();
    return handle;
}

void GdalLayerReaders::CloseIdle() noexcept {
    std::vector<Handle> closing;
    {
        std::lock_guard<std::mutex> lock(idleLock_);
        for (auto it = idle_.begin(); it != idle_.end();) {
            // The handle the pool was built with stays open: of an idle first, B and C, only B and
            // C close.
            if (it->first) {
                ++it;
            } else {
                closing.push_back(std::move(*it));
                it = idle_.erase(it);
            }
        }
    }
    // Closed outside the lock, on the calling thread.
    closing.clear();
}

void GdalLayerReaders::Return(Handle handle) {
    {
        std::lock_guard<std::mutex> lock(idleLock_);
        idle_.push_back(std::move(handle));
    }
    returned_.notify_one();
}

// A null layer in the result tells Acquire that nothing was idle.
GdalLayerReaders::Handle GdalLayerReaders::TakeIdle() {
    std::lock_guard<std::mutex> lock(idleLock_);
    Handle handle;
    if (!idle_.empty()) {
        handle = std::move(idle_.back());
        idle_.pop_back();
    }
    return handle;
}

GdalLayerReaders::Lease GdalLayerReaders::Acquire(const std::string& where) {
    Handle handle = TakeIdle();
    if (handle.layer == nullptr) {
        handle = OpenAnotherOrWait();
    }
    Lease lease;
    // The lease keeps this pool alive until its handle has come back.
    lease.owner_ = shared_from_this();
    lease.dataset_ = std::move(handle.dataset);
    lease.layer_ = handle.layer;
    lease.first_ = handle.first;

    GdalErrorCollector errors;
    // An empty filter is passed as null, which clears the one the last reader left on the handle.
    if (lease.layer_->SetAttributeFilter(where.empty() ? nullptr : where.c_str()) != OGRERR_NONE) {
        Raise(errors::kMapDataError, kGdalSource,
              "The filter '" + where + "' is not valid for " + info_->Describe() + ": " +
                  errors.Message());
    }
    // The last reader may have stopped midway through the layer.
    lease.layer_->ResetReading();
    return lease;
}

} // namespace tarnwick::gdal
