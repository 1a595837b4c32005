// The workbook writer: it starts the spreadsheet application, fills the first worksheet of a new
// workbook with a header row and a row per feature (or per vertex), formats the header, saves the
// workbook and leaves the application with it to the user.

#include "command/Identity.h"
#include "dialog/FrmExportDialog.h"
#include "export/ExportRunFrame.h"
#include "export/Writers.h"
#include "platform/ErrorNumbers.h"
#include "platform/Int16.h"
#include "platform/Platform.h"

#include <memory>

namespace tarnwick {

namespace {

constexpr const char* kWriterName = "ExportExcell ";
constexpr SaveTargetSettings kSaveTarget{".xls", "MS Excel (*.xls)|*.xls", false};
constexpr int32_t kCannotCreateObject = 429;
constexpr int16_t kHeaderGrey = 15;

// Any value other than 1 counts as not ticked.
bool Ticked(const CheckBox& box) {
    return box.value == 1;
}

// A missing factory and a factory that returns null end in the same error, so the caller need not
// test the result.
std::shared_ptr<excel::IApplication> StartSpreadsheetApplication() {
    auto& create = Platform().createExcelApplication;
    auto application = create ? create() : nullptr;
    if (!application) {
        Raise(kCannotCreateObject, identity::kLibraryTitle,
              "The spreadsheet application could not be started.");
    }
    return application;
}

// Rows and columns count from 1, as in the spreadsheet's own object model; row 1 is the header.
class Sheet {
public:
    explicit Sheet(std::shared_ptr<excel::IWorksheet> worksheet)
        : worksheet_(std::move(worksheet)) {}
    void Write(int32_t row, int32_t column, const FieldValue& value) {
        worksheet_->Cells(row, column)->SetValue(value);
    }
    // The format @ marks the cell as text. It has to be set before the value is written, or the
    // spreadsheet would turn a text such as 007 into the number 7.
    void TextFormat(int32_t row, int32_t column) {
        worksheet_->Cells(row, column)->SetNumberFormat("@");
    }
    excel::IWorksheet& Worksheet() { return *worksheet_; }

private:
    std::shared_ptr<excel::IWorksheet> worksheet_;
};

// Returns the number of the last column used. The order of the blocks must match the one in
// ExportExcell's feature loop, or values land under the wrong heading. For polygons with area,
// centroid, two fields and vertices the count goes 1, 2, 4, 6, 10.
int16_t WriteHeader(Sheet& sheet, const FrmExportDialog& dialog) {
    int16_t columns = 1;
    sheet.Write(1, 1, std::string("ID"));
    // The area column depends on the tick alone, so other layer kinds get it too, with empty cells
    // below. The centroid columns appear for polygons only.
    if (Ticked(dialog.ChkArea)) {
        columns = 2;
        sheet.Write(1, 2, std::string("Area"));
    }
    if (Ticked(dialog.ChkPerimeter)) {
        columns = AddInt16(columns, 1);
        sheet.Write(1, columns, std::string("Perimeter"));
    }
    if (Ticked(dialog.ChkCentroidCoordinates) && dialog.CurrentLayerKind() == LayerKind::Polygon) {
        sheet.Write(1, columns + 1, std::string("Centroid_X"));
        sheet.Write(1, columns + 2, std::string("Centroid_Y"));
        columns = AddInt16(columns, 2);
    }
    for (int32_t i = 0; i < dialog.LstFields.ListCount(); ++i) {
        if (dialog.LstFields.Selected(i)) {
            columns = AddInt16(columns, 1);
            sheet.Write(1, columns, dialog.LstFields.List(i));
        }
    }
    if (Ticked(dialog.chkPointsCoordinates)) {
        int32_t column = columns;
        for (const char* name : {"Point_X", "Point_Y", "Point_Z", "Point_M"}) {
            sheet.Write(1, ++column, std::string(name));
        }
        columns = AddInt16(columns, 4);
    }
    return columns;
}

// The column passed in is the last one already used; the vertex takes the four after it.
void WriteVertex(Sheet& sheet, int32_t row, int32_t column, const PointZM& vertex) {
    sheet.Write(row, column + 1, vertex.X);
    sheet.Write(row, column + 2, vertex.Y);
    sheet.Write(row, column + 3, vertex.Z);
    sheet.Write(row, column + 4, vertex.M);
}

void FormatHeader(Sheet& sheet, int16_t columns) {
    excel::IWorksheet& worksheet = sheet.Worksheet();
    for (int32_t c = 1; c <= columns; ++c) {
        worksheet.Cells(1, c)->Font()->SetBold(true);
        worksheet.Cells(1, c)->Borders()->SetLineStyle(excel::xlContinuous);
        worksheet.Cells(1, c)->Font()->SetColorIndex(excel::xlColorIndexAutomatic);
        worksheet.Rows(1)->Cells(c)->Interior()->SetColorIndex(kHeaderGrey);
        // Fits the width to the whole column, which is why the header is formatted only after the
        // features are written.
        worksheet.Columns(c)->AutoFit();
    }
}

} // namespace

void ExportExcell(FrmExportDialog& dialog) {
    try {
        auto target = PromptSaveTarget(dialog, kSaveTarget);
        // Leaving here means that the application was not started and the wait cursor not set.
        if (!target) {
            return;
        }
        WaitCursor(true);
        auto application = StartSpreadsheetApplication();
        auto workbook = application->Workbooks()->Add(excel::kLocaleEnglishUS);
        Sheet sheet(workbook->Worksheets(1));
        sheet.Worksheet().Application()->SetVisible(true, excel::kLocaleEnglishUS);
        // Keeps the header's width for FormatHeader in case the source yields no feature.
        int16_t columns = WriteHeader(sheet, dialog);

        auto cursor = OpenFeatureSource(dialog);
        int32_t row = 2;
        int64_t done = 0;
        for (auto feature = cursor->NextFeature(); feature; feature = cursor->NextFeature()) {
            const LayerKind kind = dialog.CurrentLayerKind();
            // Each feature counts its columns anew from the identifier, taking the same steps as
            // WriteHeader.
            columns = 1;
            const FieldValue identifier =
                FieldValueOf(*feature, dialog.CboIdentifierField.text, dialog);
            sheet.TextFormat(row, 1);
            sheet.Write(row, 1, identifier);
            const PreparedShape shape = PrepareShape(*feature, kind, identifier, dialog);

            if (Ticked(dialog.ChkArea)) {
                // The column is counted even when the kind has no area, so that the later values
                // stay under their headings. The perimeter below works the same way for points.
                columns = 2;
                if (kind == LayerKind::Polygon) {
                    sheet.Write(row, 2, shape.area->Area());
                }
            }
            if (Ticked(dialog.ChkPerimeter)) {
                columns = AddInt16(columns, 1);
                if (kind != LayerKind::Point) {
                    sheet.Write(row, columns, shape.curve->Length());
                }
            }
            if (Ticked(dialog.ChkCentroidCoordinates) && kind == LayerKind::Polygon) {
                // X goes into the next column before the count moves on by two, and Y into the
                // column reached then: from 3, X is in 4 and Y in 5.
                sheet.Write(row, columns + 1, shape.area->Centroid()->X());
                columns = AddInt16(columns, 2);
                sheet.Write(row, columns, shape.area->Centroid()->Y());
            }
            for (int32_t i = 0; i < dialog.LstFields.ListCount(); ++i) {
                if (dialog.LstFields.Selected(i)) {
                    columns = AddInt16(columns, 1);
                    sheet.TextFormat(row, columns);
                    sheet.Write(row, columns,
                                FieldValueOf(*feature, dialog.LstFields.List(i), dialog));
                }
            }
            if (Ticked(dialog.chkPointsCoordinates)) {
                // Fixed for the whole feature, so that all its vertices stand in the same four
                // columns.
                const int32_t c = columns;
                if (shape.singlePoint) {
                    WriteVertex(sheet, row, c, Vertex(shape, 0));
                } else {
                    // A feature takes a row per vertex. The row advances between vertices but not
                    // after the last, since the end of the loop does that: three vertices from row
                    // 5 fill rows 5 to 7, and the next feature starts at 8. With no vertices, last
                    // is -1 and the feature keeps its single row.
                    const int32_t last = shape.vertices->PointCount() - 1;
                    for (int32_t v = 0; v <= last; ++v) {
                        // Repeats the identifier on each vertex row; measures and fields stand
                        // only on the feature's first row.
                        sheet.Write(row, 1, identifier);
                        WriteVertex(sheet, row, c, shape.vertices->Point(v));
                        if (v != shape.vertices->PointCount() - 1) {
                            ++row;
                        }
                    }
                }
                columns = AddInt16(columns, 4);
            }
            ++row;
            // Counts features, not rows, which may run ahead when vertices are written.
            Progress(++done);
        }

        FormatHeader(sheet, columns);
        // Saved after the header is formatted, so that the file holds the formatting too.
        workbook->SaveAs(*target, excel::xlNoChange, excel::kLocaleEnglishUS);
        WaitCursor(false);
    } catch (...) {
        // The application stays on screen with the workbook as far as it was written.
        ErrorRoute(kWriterName, nullptr);
    }
}

} // namespace tarnwick
