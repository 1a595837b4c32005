#pragma once
// A writer as the export runs it: its opening, a layer's header, the formatting and putting out
// of each feature, the layer's end, and its closing. One stage writes one output; an output of
// several layers (a workbook of a sheet a layer) begins and ends each in turn.

#include "export/ExportPlan.h"
#include "export/ExportRunFrame.h"
#include "export/FeatureRun.h"

#include <cstdint>

namespace tarnwick {

class WriterStage {
public:
    virtual ~WriterStage() = default;
    // The writer's opening: the file created with its first line, or the application started
    // with a new workbook.
    virtual void Open(const SaveTarget& target) = 0;
    // A layer's header, from the plan's columns; the layer's own part of the plan (its fields'
    // indices, the map's reference) is not resolved yet, as the feature source is not open.
    virtual void BeginLayer(const ExportPlan& plan) = 0;
    // The per-feature formatting and putting out, for the plan now resolved; lives until
    // EndLayer.
    virtual FeatureWriter& Features(const ExportPlan& plan) = 0;
    // After the layer's last feature: its footer, or the header's formatting.
    virtual void EndLayer() = 0;
    // The writer's closing: the file complete in the target's place, or the workbook saved.
    virtual void Close() = 0;
    // On the error route: an open file is discarded, so that the target keeps what it held.
    virtual void Abandon() = 0;
    // The rows or lines the layer's features took, since BeginLayer.
    virtual int64_t Rows() const = 0;
};

} // namespace tarnwick
