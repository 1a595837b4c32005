// The tab-delimited text writer: a header line, then a line per feature, and when vertices are
// asked for a continuation line per further vertex whose coordinates fall under the same columns.

#include "command/Identity.h"
#include "dialog/FrmExportDialog.h"
#include "export/ExportRunFrame.h"
#include "export/ValueText.h"
#include "export/Writers.h"
#include "platform/ErrorNumbers.h"
#include "platform/Int16.h"
#include "platform/Platform.h"

#include <memory>

namespace tarnwick {

namespace {

constexpr const char* kWriterName = "ExportTXT ";
constexpr SaveTargetSettings kSaveTarget{".txt", "Text (*.txt)|*.txt", true};

bool Ticked(const CheckBox& box) {
    return box.value == 1;
}

std::string HeaderLine(const FrmExportDialog& dialog) {
    std::string line = "ID";
    if (Ticked(dialog.ChkArea)) {
        line += "\tArea";
    }
    if (Ticked(dialog.ChkPerimeter)) {
        line += "\tPerimeter";
    }
    if (Ticked(dialog.ChkCentroidCoordinates)) {
        line += "\tCentroid_X\tCentroid_Y";
    }
    for (int32_t i = 0; i < dialog.LstFields.ListCount(); ++i) {
        if (dialog.LstFields.Selected(i)) {
            line += "\t" + dialog.LstFields.List(i);
        }
    }
    if (Ticked(dialog.chkPointsCoordinates)) {
        line += "\tPoint_X\tPoint_Y\tPoint_Z\tPoint_M";
    }
    return line;
}

void AppendVertex(std::string& line, const PointZM& vertex, const std::string& separator) {
    for (double value : {vertex.X, vertex.Y, vertex.Z, vertex.M}) {
        line += '\t';
        AppendNumberText(line, value, separator);
    }
}

} // namespace

void ExportTXT(FrmExportDialog& dialog) {
    std::unique_ptr<ITextOutput> output;
    try {
        auto target = PromptSaveTarget(dialog, kSaveTarget);
        if (!target) {
            return;
        }
        WaitCursor(true);
        output = FileSystem().OpenForOutput(*target);
        output->WriteLine(HeaderLine(dialog));

        const RegionalSettings& settings = Platform().regionalSettings;
        const std::string& separator = settings.decimalSeparator;
        auto cursor = OpenFeatureSource(dialog);
        std::string line;
        int64_t done = 0;
        for (auto feature = cursor->NextFeature(); feature; feature = cursor->NextFeature()) {
            const LayerKind kind = dialog.CurrentLayerKind();
            const FieldValue identifier =
                FieldValueOf(*feature, dialog.CboIdentifierField.text, dialog);
            if (IsNull(identifier)) {
                Raise(errors::kInvalidUseOfNull, identity::kLibraryTitle,
                      errors::kInvalidUseOfNullText);
            }
            const std::string identifierText = ValueText(identifier, settings);
            line = identifierText;
            int16_t columns = 1;
            const PreparedShape shape = PrepareShape(*feature, kind, identifier, dialog);

            if (Ticked(dialog.ChkArea)) {
                columns = AddInt16(columns, 1);
                line += '\t';
                if (kind == LayerKind::Polygon) {
                    AppendNumberText(line, shape.area->Area(), separator);
                }
            }
            if (Ticked(dialog.ChkPerimeter)) {
                columns = AddInt16(columns, 1);
                line += '\t';
                if (kind != LayerKind::Point) {
                    AppendNumberText(line, shape.curve->Length(), separator);
                }
            }
            if (Ticked(dialog.ChkCentroidCoordinates)) {
                columns = AddInt16(columns, 2);
                line += '\t';
                if (kind == LayerKind::Polygon) {
                    auto centroid = shape.area->Centroid();
                    AppendNumberText(line, centroid->X(), separator);
                    line += '\t';
                    AppendNumberText(line, centroid->Y(), separator);
                } else {
                    line += '\t';
                }
            }
            for (int32_t i = 0; i < dialog.LstFields.ListCount(); ++i) {
                if (dialog.LstFields.Selected(i)) {
                    columns = AddInt16(columns, 1);
                    line += '\t';
                    AppendValueText(line, FieldValueOf(*feature, dialog.LstFields.List(i), dialog),
                                    settings);
                }
            }

            if (!Ticked(dialog.chkPointsCoordinates)) {
                output->WriteLine(line);
            } else {
                const int32_t count = VertexCount(shape);
                if (count == 0) {
                    output->WriteLine(line);
                }
                for (int32_t v = 0; v < count; ++v) {
                    if (v > 0) {
                        line = identifierText;
                        line.append(static_cast<size_t>(columns - 1), '\t');
                    }
                    AppendVertex(line, Vertex(shape, v), separator);
                    output->WriteLine(line);
                }
            }
            Progress(++done);
        }
        output->Close();
        WaitCursor(false);
    } catch (...) {
        ErrorRoute(kWriterName, output.get());
    }
}

} // namespace tarnwick
