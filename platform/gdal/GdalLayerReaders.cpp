/*
 * Keeps a pool of open handles on one layer and lends each to one reader at a time. Acquire takes
 * an idle handle, opens the dataset once more or waits for a handle to come back, then sets the
 * filter and rewinds; the lease returns the handle when released. The lock guards the idle list
 * and the refusal flag, and is not held while a dataset is opened again. Each lease shares
 * ownership of the pool, which therefore outlives its readers.
 */
#include "platform/gdal/GdalLayerReaders.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/gdal/GdalErrorCollector.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace tarnwick::gdal {

GdalLayerReaders::Lease::Lease(Lease&& other) noexcept
    : owner_(std::move(other.owner_)), dataset_(std::move(other.dataset_)), layer_(other.layer_),
      first_(other.first_) {
    // Moving does not clear a raw pointer, and a lease counts as holding a handle while this one
    // is not null.
    other.layer_ = nullptr;
}

GdalLayerReaders::Lease& GdalLayerReaders::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        // The handle held so far goes back first; overwriting it would lose it to the pool.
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
    // An empty, moved-from or already released lease returns nothing, so a second call does no
    // harm.
    if (layer_ != nullptr && owner_) {
        owner_->Return(Handle{std::move(dataset_), layer_, first_});
    }
    owner_.reset();
    dataset_.reset();
    layer_ = nullptr;
}

GdalLayerReaders::GdalLayerReaders(std::shared_ptr<const GdalLayerInfo> info, DatasetPtr dataset,
                                   std::function<void(GDALDataset&)> prepare,
                                   bool sharesWhenRefused)
    : info_(std::move(info)), prepare_(std::move(prepare)), sharesWhenRefused_(sharesWhenRefused) {
    OGRLayer* layer = dataset->GetLayer(info_->layerIndex);
    idle_.push_back(Handle{std::move(dataset), layer, true});
}

GdalLayerReaders::Handle GdalLayerReaders::OpenAnother() {
    DatasetPtr dataset;
    try {
        dataset = OpenVectorDataset(info_->datasetPath);
    } catch (const Error& e) {
        Raise(errors::kMapDataError, kGdalSource,
              "Cannot read " + info_->Describe() + " again: " + e.Description());
    }
    OGRLayer* layer = dataset->GetLayer(info_->layerIndex);
    // The index alone does not show that this is the same layer, so the name must match too.
    if (layer == nullptr || info_->layerName != layer->GetName()) {
        Raise(errors::kMapDataError, kGdalSource,
              "Cannot read " + info_->Describe() + " again: the dataset has changed");
    }
    if (prepare_) {
        prepare_(*dataset);
    }
    return Handle{std::move(dataset), layer};
}

GdalLayerReaders::Handle GdalLayerReaders::OpenAnotherOrWait() {
    if (!sharesWhenRefused_) {
        return OpenAnother();
    }
    std::unique_lock<std::mutex> lock(idleLock_);
    if (!refused_) {
        // Unlocked while opening, so that other threads can take and return handles meanwhile.
        lock.unlock();
        try {
            return OpenAnother();
        } catch (const Error&) {
            // Every handle there is belongs to a reader that gives it back when it is done.
            lock.lock();
            // Never reset: later readers that find nothing idle wait without trying to open again.
            refused_ = true;
        }
    }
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
            // The first handle stays, so that a pool that can open no more still has one to lend.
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
    // One handle serves one waiter. Should TakeIdle get to it first, the waiter finds the list
    // empty and waits on.
    returned_.notify_one();
}

GdalLayerReaders::Handle GdalLayerReaders::TakeIdle() {
    std::lock_guard<std::mutex> lock(idleLock_);
    // Left with a null layer when nothing is idle, which tells Acquire to get a handle elsewhere.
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
    // Filled before the filter is set, so that when the filter is refused the lease's destructor
    // still gives the handle back.
    Lease lease;
    lease.owner_ = shared_from_this();
    lease.dataset_ = std::move(handle.dataset);
    lease.layer_ = handle.layer;
    lease.first_ = handle.first;

    GdalErrorCollector errors;
    // The handle may carry its last reader's filter and position: null clears the one, and
    // ResetReading below undoes the other.
    if (lease.layer_->SetAttributeFilter(where.empty() ? nullptr : where.c_str()) != OGRERR_NONE) {
        Raise(errors::kMapDataError, kGdalSource,
              "The filter '" + where + "' is not valid for " + info_->Describe() + ": " +
                  errors.Message());
    }
    lease.layer_->ResetReading();
    return lease;
}

} // namespace tarnwick::gdal
