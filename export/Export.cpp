/*
 * Runs one export request from planning to result. Export binds the context, looks up the format
 * and hands over to ExportRun, which plans the layers first and then sends them either to one
 * shared output or to one output each. An output has its own writer stage, opened at its first
 * layer and closed after its last. A refusal, a cancellation or a failure while an output is
 * written comes back as a status in the result, while an unknown format name is thrown.
 */
#include "export/Export.h"

#include "export/ExportFormats.h"
#include "export/ExportPlan.h"
#include "export/ExportRunFrame.h"
#include "export/FeatureRun.h"
#include "export/WriterStage.h"
#include "platform/Platform.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace tarnwick {

namespace {

class ExportRun {
public:
    ExportRun(const ExportRequest& request, const ExportFormat& format)
        : request_(request), format_(format) {}

    ExportResult Run() {
        try {
            if (!Plan()) {
                return std::move(result_);
            }
        } catch (...) {
            Failed(nullptr);
            return std::move(result_);
        }
        progress_.sink = request_.progress.get();
        progress_.cancel = request_.cancel.get();
        if (progress_.sink != nullptr) {
            progress_.sink->Started(Total());
        }
        const size_t count = request_.layers.size();
        // A layer's own target counts only in the other branch. Three layers of a text export make
        // three calls of one layer each, and the first call that returns false stops the rest;
        // files finished before that stay listed in the result.
        if (format_.sheetPerLayer || count <= 1) {
            RunOutput(request_.target, 0, count);
        } else {
            for (size_t i = 0; i < count && RunOutput(TargetOf(i), i, 1); ++i) {
            }
        }
        result_.outsideAreaOfUse = progress_.outsideAreaOfUse;
        return std::move(result_);
    }

private:
    // Every layer's layout, before anything else: a refusal leaves everything as it was.
    bool Plan() {
        for (const LayerRequest& layer : request_.layers) {
            std::optional<Refusal> refusal;
            // Plans are added in the order of the request, so plans_[i] belongs to layers[i];
            // RunLayer relies on that.
            plans_.push_back(PlanLayout(request_, layer, format_.layout, refusal));
            if (refusal) {
                Refused(std::move(*refusal));
                return false;
            }
        }
        return true;
    }

    int64_t Total() const {
        int64_t total = 0;
        for (const LayerRequest& layer : request_.layers) {
            const int64_t count = FeatureSourceCount(layer);
            // One layer of unknown size makes the whole total unknown: counts of 10 and 5 give 15,
            // but 10 and -1 give -1.
            if (count < 0) {
                return -1;
            }
            total += count;
        }
        return total;
    }

    TargetRequest TargetOf(size_t layer) const {
        TargetRequest target = request_.target;
        if (!request_.layers[layer].target.empty()) {
            target.path = request_.layers[layer].target;
        }
        return target;
    }

    // The layers from `first` to one output; false when the export ends with it.
    bool RunOutput(const TargetRequest& targetRequest, size_t first, size_t count) {
        // Declared outside the try block so that the handlers can still read its rows and abandon
        // it. It is null there if the prompt or makeStage threw.
        std::unique_ptr<WriterStage> stage;
        try {
            Refusal refusal;
            const std::optional<SaveTarget> target =
                PromptSaveTarget(targetRequest, format_, refusal);
            if (!target) {
                Refused(std::move(refusal));
                return false;
            }
            stage = format_.makeStage();
            for (size_t i = first; i < first + count; ++i) {
                RunLayer(*stage, *target, i, i == first);
                if (i + 1 == first + count) {
                    // Closing comes before the path is recorded, so a file whose closing fails is
                    // not listed as written.
                    stage->Close();
                    result_.filesWritten.push_back(target->path);
                }
                WaitCursor(false);
            }
            RunEnded(true);
            return true;
        } catch (const ExportCancelled&) {
            // The figures are taken before Abandon, while the stage still stands as the layer left
            // it.
            LayerEnded(stage.get());
            if (stage) {
                stage->Abandon();
            }
            RunEnded(false);
            Screen().SetMousePointer(pointer::kDefault);
            result_.status = ExportStatus::Cancelled;
            return false;
        } catch (...) {
            LayerEnded(stage.get());
            Failed(stage.get());
            return false;
        }
    }

    void RunLayer(WriterStage& stage, const SaveTarget& target, size_t index, bool first) {
        const LayerRequest& layer = request_.layers[index];
        ExportPlan& plan = plans_[index];
        if (progress_.sink != nullptr) {
            progress_.sink->LayerStarted(index, layer.layer ? layer.layer->Name() : "");
        }
        WaitCursor(true);
        if (first) {
            stage.Open(target);
        }
        stage.BeginLayer(plan);
        auto cursor = OpenFeatureSource(layer);
        ResolveLayerPlan(plan, request_, layer);
        plan.source = &layer;
        plan.progress = &progress_;
        progress_.done = 0;
        // An error before this point leaves no entry for the layer, and LayerEnded then has
        // nothing to fill in.
        result_.layers.push_back({plan.layerName, 0, 0, target.path});
        RunFeatures(*cursor, plan, stage.Features(plan));
        cursor.reset();
        stage.EndLayer();
        LayerEnded(&stage);
    }

    // The figures of the layer begun last, as far as it got.
    void LayerEnded(const WriterStage* stage) {
        // Does its work once per layer. If Close throws after the last layer has ended, the
        // handler calls this again, but both counts are equal by then and the figures stay as they
        // are.
        if (result_.layers.size() > layersEnded_) {
            LayerFigures& figures = result_.layers.back();
            figures.features = progress_.done;
            figures.rows = stage != nullptr ? stage->Rows() : 0;
            // Moves the finished layer's features into the running sum: after layers of 100 and 50
            // features, before is 150 and done is 0.
            progress_.before += progress_.done;
            progress_.done = 0;
            layersEnded_ = result_.layers.size();
        }
    }

    void Refused(Refusal refusal) {
        result_.status = ExportStatus::Refused;
        result_.refusal = std::move(refusal);
    }

    // Both callers are catch blocks, so the exception is still being handled when ErrorRoute runs;
    // it is not passed as an argument.
    void Failed(WriterStage* stage) {
        result_.status = ExportStatus::Failed;
        result_.error = ErrorRoute(format_.writerName, stage);
    }

    const ExportRequest& request_;
    const ExportFormat& format_;
    std::vector<ExportPlan> plans_;
    RunProgress progress_;
    size_t layersEnded_ = 0;
    ExportResult result_;
};

} // namespace

ExportResult Export(const ExportRequest& request, RunContext& context) {
    RunContextBinding binding(context);
    const ExportFormat* format = FindExportFormat(request.format);
    if (format == nullptr) {
        throw std::invalid_argument("no output format is named '" + request.format + "'");
    }
    return ExportRun(request, *format).Run();
}

} // namespace tarnwick
