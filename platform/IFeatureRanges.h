#pragma once
// A feature class whose search over all its features can also be read as consecutive ranges,
// each range on a reader of its own, so that several threads read at once. Read one after
// another, the ranges give exactly the features, and the order, that a search without a filter
// gives.

#include "platform/Unknown.h"

#include <cstdint>
#include <memory>

namespace tarnwick {

class IFeatureCursor;

class IFeatureRanges : public virtual IUnknown {
public:
    // How many ranges of at most featuresPerRange features each cover all features; 0 when the
    // source cannot be split cheaply. Call once, before the ranges are searched.
    virtual int64_t RangeCount(int64_t featuresPerRange) = 0;
    // A cursor over the range of that index, from 0 to RangeCount less one. Safe to call from
    // several threads at once; each cursor is read, and let go, on one thread, which reads one
    // such cursor at a time.
    virtual std::shared_ptr<IFeatureCursor> SearchRange(int64_t index) = 0;
    // A thread that searched ranges searches no more, and its cursors are gone: readers no one
    // reads from may be let go now, on this thread, at the same time as other threads do.
    virtual void LeaveRanges() noexcept = 0;
    // The run that asked for the ranges is over, however it ended, and its cursors are gone:
    // what was held for ranges it did not search (connections to a server) is let go.
    virtual void EndRanges() noexcept = 0;
};

} // namespace tarnwick
