// The tab-delimited text writer: a header line, then a line per feature, and when vertices are
// asked for a continuation line per further vertex whose coordinates fall under the same columns.

#include "export/text/TextStage.h"

#include "export/CountedLines.h"
#include "export/ValueText.h"
#include "platform/Platform.h"

#include <memory>
#include <optional>
#include <string>

namespace tarnwick {

namespace {

// The columns of the plan, whose feature lines follow them.
std::string HeaderLine(const ExportPlan& plan) {
    std::string line = "ID";
    if (plan.area) {
        line += "\tArea";
    }
    if (plan.perimeter) {
        line += "\tPerimeter";
    }
    // The centroid headings depend on the plan alone, not on the layer's kind; for layers that are
    // not polygons, Format fills these columns with blanks so that the fields stay under their
    // headings.
    if (plan.centroid) {
        line += "\tCentroid_X\tCentroid_Y";
        if (plan.centroidLonLat) {
            line += "\tCentroid_Lon\tCentroid_Lat";
        }
    }
    for (const PlannedField& field : plan.fields) {
        line += "\t" + field.text;
    }
    if (plan.vertices) {
        line += "\tPoint_X\tPoint_Y\tPoint_Z\tPoint_M";
        if (plan.vertexIndex) {
            line += "\tPart\tRing\tVertex";
        }
    }
    return line;
}

// Each number brings its own leading tab, so the line passed in must end with a finished column
// and no tab. The order X, Y, Z, M is that of the headings Point_X to Point_M.
void AppendVertex(std::string& line, const PointZM& vertex, const std::string& separator) {
    for (double value : {vertex.X, vertex.Y, vertex.Z, vertex.M}) {
        line += '\t';
        AppendNumberText(line, value, separator);
    }
}

void AppendPlace(std::string& line, const FeatureRecord::Place& place) {
    for (int32_t number : {place.part, place.ring, place.vertex}) {
        line += '\t';
        AppendIntegerText(line, number);
    }
}

// Columns of a feature's line before the vertex's: the identifier, the measures and the fields.
int32_t ColumnsBeforeVertex(const ExportPlan& plan) {
    return plan.columnsBeforeFields + static_cast<int32_t>(plan.fields.size());
}

// Formatting and writing are separate steps: Format is const and leaves the output alone, adding
// its lines to the FeatureLines it is given, and Put later sends a range of such lines to the
// output.
class TextLines final : public FeatureWriter {
public:
    explicit TextLines(ITextOutput& output) : output_(output) {}

    void Format(const ExportPlan& plan, const FeatureRecord& record,
                FeatureLines& lines) const override {
        const std::string& separator = plan.settings.decimalSeparator;
        // The buffer is kept per thread and reused from feature to feature, so it still holds the
        // last feature's text until it is cleared.
        thread_local std::string line;
        line.clear();
        AppendValueText(line, record.identifier, plan.settings);
        // A continuation line starts with the identifier, as the feature's own line does.
        const size_t identifierLength = line.size();
        if (plan.area) {
            // The tab is written before the kind is tested: a layer without areas gets an empty
            // column rather than one column too few.
            line += '\t';
            if (plan.kind == LayerKind::Polygon) {
                AppendNumberText(line, record.area, separator);
            }
        }
        if (plan.perimeter) {
            line += '\t';
            if (plan.kind != LayerKind::Point) {
                AppendNumberText(line, record.perimeter, separator);
            }
        }
        if (plan.centroid) {
            line += '\t';
            if (plan.kind == LayerKind::Polygon) {
                AppendNumberText(line, record.centroid.X, separator);
                line += '\t';
                AppendNumberText(line, record.centroid.Y, separator);
                if (plan.centroidLonLat) {
                    line += '\t';
                    AppendNumberText(line, record.centroidLonLat.X, separator);
                    line += '\t';
                    AppendNumberText(line, record.centroidLonLat.Y, separator);
                }
            } else {
                // One tab is already written. Two centroid columns need one more, and four need
                // three more.
                line += plan.centroidLonLat ? "\t\t\t" : "\t";
            }
        }
        for (const FieldValue& value : record.fields) {
            line += '\t';
            AppendValueText(line, value, plan.settings);
        }

        // Without vertices the feature still gets its one line, which then ends after the fields
        // even if the header has vertex columns.
        if (!plan.vertices || record.vertices.empty()) {
            lines.Add(line);
            return;
        }
        // One less than the columns, because the identifier fills the first and AppendVertex adds
        // the tab before Point_X. With ID, Area and two fields there are 4 columns: the
        // identifier, 3 tabs and the vertex's own tab put Point_X in column 5.
        const size_t continuation = static_cast<size_t>(ColumnsBeforeVertex(plan) - 1);
        for (size_t v = 0; v < record.vertices.size(); ++v) {
            if (v > 0) {
                // Only the first vertex shares the line with measures and fields; cutting back to
                // the identifier drops these and the previous vertex.
                line.resize(identifierLength);
                line.append(continuation, '\t');
            }
            AppendVertex(line, record.vertices[v], separator);
            if (plan.vertexIndex) {
                // Places run parallel to vertices: with vertexIndex set, the record needs a place
                // for every vertex.
                AppendPlace(line, record.places[v]);
            }
            lines.Add(line);
        }
    }

    void Put(const FeatureRecord& /*record*/, const FeatureLines& lines, size_t first, size_t count,
             bool /*complete*/) override {
        for (size_t i = first; i < first + count; ++i) {
            output_.WriteLine(lines.Line(i));
        }
    }
    ITextOutput* LinesOutput() override { return &output_; }

private:
    ITextOutput& output_;
};

// A header line, then the features' lines.
class TextStage final : public WriterStage {
public:
    void Open(const SaveTarget& target) override {
        output_ = FileSystem().OpenForOutput(target.path, target.replaceExisting);
    }
    void BeginLayer(const ExportPlan& plan) override {
        // The header goes straight to the output and not through lines_, whose count Rows reports.
        output_->WriteLine(HeaderLine(plan));
        lines_.Reset(*output_);
    }
    FeatureWriter& Features(const ExportPlan& /*plan*/) override {
        // The writer is built anew on each call, so a reference returned earlier ends here or at
        // EndLayer.
        text_.emplace(lines_);
        return *text_;
    }
    void EndLayer() override { text_.reset(); }
    void Close() override { output_->Close(); }
    void Abandon() override {
        // The output is null until Open has succeeded, and one that is no longer open is not
        // discarded.
        if (output_ && output_->IsOpen()) {
            output_->Discard();
        }
    }
    // Counts lines, not features: a feature with three vertices written out adds three. The
    // counter is separate from the writer, so it can still be read after EndLayer.
    int64_t Rows() const override { return lines_.Count(); }

private:
    std::unique_ptr<ITextOutput> output_;
    CountedLines lines_;
    std::optional<TextLines> text_;
};

} // namespace

std::unique_ptr<WriterStage> MakeTextStage() {
    return std::make_unique<TextStage>();
}

} // namespace tarnwick
