#pragma once
// The loop over the features of a run: each feature read (identifier, shape, measures, fields,
// vertices), made into its lines, and put out by the writer in the layer's order, with the
// progress told after each. With more than one thread, workers read, project, measure and
// format consecutive batches of features while the calling thread puts them out in order; what
// is put out, and the first failure in the layer's order, are the same as on one thread.

#include "export/ExportPlan.h"
#include "export/ExportRunFrame.h"
#include "platform/IFeatureCursor.h"
#include "platform/IFileSystem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The lines a writer makes of features, in one buffer, each followed by CR LF as a text file
// takes it: consecutive lines are written in one call.
class FeatureLines {
public:
    void Add(std::string_view line) {
        text_.append(line);
        text_.append("\r\n");
        ends_.push_back(text_.size());
        if (spill_ != nullptr && text_.size() >= spillBytes_) {
            Spill();
        }
    }
    // Where lines are written as soon as the buffer holds bytes enough, on a run that writes
    // each feature's lines as they are made: a feature of millions of vertices then holds a few
    // megabytes of its text, not all of it. Count and Text then cover what is left.
    void SpillTo(ITextOutput* output, size_t bytes) {
        spill_ = output;
        spillBytes_ = bytes;
    }
    size_t Count() const { return ends_.size(); }
    // How many times the lines were written out by the spill.
    size_t Spills() const { return spills_; }
    // Without its CR LF.
    std::string_view Line(size_t index) const {
        const size_t begin = Begin(index);
        return std::string_view(text_).substr(begin, ends_[index] - 2 - begin);
    }
    // Count lines from First, each with its CR LF, as ITextOutput::WriteLines takes them.
    std::string_view Text(size_t first, size_t count) const {
        if (count == 0) {
            return {};
        }
        const size_t begin = Begin(first);
        return std::string_view(text_).substr(begin, ends_[first + count - 1] - begin);
    }
    void Clear() {
        text_.clear();
        ends_.clear();
    }

private:
    size_t Begin(size_t index) const { return index == 0 ? 0 : ends_[index - 1]; }
    void Spill() {
        spill_->WriteLines(Text(0, Count()), Count());
        Clear();
        ++spills_;
    }

    std::string text_;
    std::vector<size_t> ends_; // after each line's CR LF
    ITextOutput* spill_ = nullptr;
    size_t spillBytes_ = 0;
    size_t spills_ = 0;
};

// What a writer makes of a batch of features besides their lines, on the worker that formats
// them: emptied before each batch, filled by FormatInto, put out by PutPieces.
class FeaturePieces {
public:
    virtual ~FeaturePieces() = default;
    virtual void Clear() = 0;
};

class FeatureWriter {
public:
    virtual ~FeatureWriter() = default;
    // Runs on any thread: a new, empty holder of pieces, or null for a writer that makes lines
    // only.
    virtual std::unique_ptr<FeaturePieces> NewPieces() const { return nullptr; }
    // Format, into the batch's pieces as well when the writer makes them.
    virtual void FormatInto(const ExportPlan& plan, const FeatureRecord& record,
                            FeatureLines& lines, FeaturePieces* /*pieces*/) const {
        Format(plan, record, lines);
    }
    // Runs on the calling thread after Put has had the batch's complete features, and before
    // the record of a feature whose reading failed.
    virtual void PutPieces(FeaturePieces& /*pieces*/) {}
    // Runs on any thread, at the same time as other calls: the lines of a complete record.
    virtual void Format(const ExportPlan& /*plan*/, const FeatureRecord& /*record*/,
                        FeatureLines& /*lines*/) const {}
    // Runs on the calling thread in the layer's order: writes the feature's lines, Count of
    // them from First. A record whose reading failed comes with complete false and no lines,
    // holding what was read before the failure; the failure is raised after it.
    virtual void Put(const FeatureRecord& record, const FeatureLines& lines, size_t first,
                     size_t count, bool complete) = 0;
    // A writer whose Put does nothing but write the lines to one output gives that output: the
    // run then writes several features' lines in one call, calls Put only for a record whose
    // reading failed, and keeps no record past its lines.
    virtual ITextOutput* LinesOutput() { return nullptr; }
};

// Takes every feature the cursor gives, or, when the plan has ranges, those of the ranges.
void RunFeatures(IFeatureCursor& cursor, const ExportPlan& plan, FeatureWriter& writer);

} // namespace tarnwick
