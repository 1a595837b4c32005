// The tab-delimited text writer: a header line, then a line per feature, and when vertices are
// asked for a continuation line per further vertex whose coordinates fall under the same columns.

#include "command/Identity.h"
#include "dialog/FrmExportDialog.h"
#include "export/ExportRunFrame.h"
#include "export/FeatureRun.h"
#include "export/ValueText.h"
#include "export/Writers.h"
#include "platform/ErrorNumbers.h"
#include "platform/Int16.h"
#include "platform/Platform.h"

#include <memory>
#include <string>

namespace tarnwick {

namespace {

// Exports the dialog's layer as tab-separated text. ExportTXT opens the target, writes the heading
// line, then hands a TextLines and the plan to RunFeatures, which reads the features and has
// Format turn each into lines. The headings come from the dialog's controls but the rows from the
// ExportPlan, so HeaderLine and Format must agree on which columns exist and in what order. Format
// may run on several threads at once, while writing stays on the calling thread.
constexpr const char* kWriterName = "ExportTXT ";
constexpr SaveTargetSettings kSaveTarget{".txt", "Text (*.txt)|*.txt"};

bool Ticked(const CheckBox& box) {
    return box.value == 1;
}

std::string HeaderLine(const FrmExportDialog& dialog) {
    const ExtraMeasures extra = ExtraMeasuresFor(dialog);
    std::string line = "ID";
    if (Ticked(dialog.ChkArea)) {
        line += "\tArea";
    }
    if (Ticked(dialog.ChkPerimeter)) {
        line += "\tPerimeter";
    }
    if (Ticked(dialog.ChkCentroidCoordinates)) {
        line += "\tCentroid_X\tCentroid_Y";
        // These headings depend on the centroid box too, just as Format looks at centroidLonLat
        // only inside its centroid branch.
        if (extra.centroidLonLat) {
            line += "\tCentroid_Lon\tCentroid_Lat";
        }
    }
    for (int32_t i = 0; i < dialog.LstFields.ListCount(); ++i) {
        if (dialog.LstFields.Selected(i)) {
            line += "\t" + dialog.LstFields.List(i);
        }
    }
    if (Ticked(dialog.chkPointsCoordinates)) {
        line += "\tPoint_X\tPoint_Y\tPoint_Z\tPoint_M";
        if (extra.vertexIndex) {
            line += "\tPart\tRing\tVertex";
        }
    }
    return line;
}

void AppendVertex(std::string& line, const PointZM& vertex, const std::string& separator) {
    for (double value : {vertex.X, vertex.Y, vertex.Z, vertex.M}) {
        // The tab goes in before the value, so a NaN, for which AppendNumberText adds nothing,
        // still leaves its empty column.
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

class TextLines final : public FeatureWriter {
public:
    explicit TextLines(ITextOutput& output) : output_(output) {}

    void Format(const ExportPlan& plan, const FeatureRecord& record,
                FeatureLines& lines) const override {
        const std::string& separator = plan.settings.decimalSeparator;
        // One buffer per thread, because workers call Format concurrently on the same TextLines;
        // it also keeps its capacity from feature to feature.
        thread_local std::string line;
        line.clear();
        AppendValueText(line, record.identifier, plan.settings);
        // A continuation line starts with the identifier, as the feature's own line does.
        const size_t identifierLength = line.size();
        if (plan.area) {
            // Written before the kind is tested: a point or line layer gets an empty Area column
            // and later values stay under their headings.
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
                // With the tab already added, four tabs make four empty columns (X, Y, Lon, Lat),
                // or two tabs make two without Lon and Lat.
                line += plan.centroidLonLat ? "\t\t\t" : "\t";
            }
        }
        for (const FieldValue& value : record.fields) {
            line += '\t';
            AppendValueText(line, value, plan.settings);
        }

        // A feature with no vertices still gets one line, ending after its fields.
        if (!plan.vertices || record.vertices.empty()) {
            lines.Add(line);
            return;
        }
        // Less one for the identifier, which stays in the line. With ID, Area and two fields there
        // are 4 columns, so 3 tabs follow the identifier, and AppendVertex's own tab then opens
        // Point_X.
        const size_t continuation = static_cast<size_t>(ColumnsBeforeVertex(plan) - 1);
        for (size_t v = 0; v < record.vertices.size(); ++v) {
            if (v > 0) {
                // Cuts off the measures, the fields and the previous vertex, so only the first
                // vertex's line carries them.
                line.resize(identifierLength);
                line.append(continuation, '\t');
            }
            AppendVertex(line, record.vertices[v], separator);
            if (plan.vertexIndex) {
                // Places run parallel to vertices: with vertexIndex set, there must be one for
                // each vertex.
                AppendPlace(line, record.places[v]);
            }
            lines.Add(line);
        }
    }

    // Since LinesOutput gives an output, RunFeatures calls this only for a record whose reading
    // failed, with a count of zero, so nothing is written then.
    void Put(const FeatureRecord& /*record*/, const FeatureLines& lines, size_t first, size_t count,
             bool /*complete*/) override {
        for (size_t i = first; i < first + count; ++i) {
            output_.WriteLine(lines.Line(i));
        }
    }
    ITextOutput* LinesOutput() override { return &output_; }

private:
    // Not owned: ExportTXT's output must outlive this writer.
    ITextOutput& output_;
};

} // namespace

void ExportTXT(FrmExportDialog& dialog) {
    // Declared outside the try so that the handler can reach it; still null there if the failure
    // came before the file was opened.
    std::unique_ptr<ITextOutput> output;
    try {
        auto target = PromptSaveTarget(dialog, kSaveTarget);
        if (!target) {
            return;
        }
        WaitCursor(true);
        output = FileSystem().OpenForOutput(target->path, target->replaceExisting);
        output->WriteLine(HeaderLine(dialog));

        auto cursor = OpenFeatureSource(dialog);
        PlanSettings settings;
        settings.countsColumns = true;
        settings.centroidColumnsOnEveryKind = true;
        settings.nullIdentifierFails = true;
        const ExportPlan plan = PlanExport(dialog, settings);
        TextLines lines(*output);
        RunFeatures(*cursor, plan, lines);
        cursor.reset();
        // Closed before success is announced, so an exception from closing goes to the handler and
        // RunEnded(true) is not reached.
        output->Close();
        WaitCursor(false);
        RunEnded(true);
    } catch (...) {
        ErrorRoute(kWriterName, output.get());
    }
}

} // namespace tarnwick
