// The workbook writer: it starts the spreadsheet application, fills the first worksheet of a new
// workbook with a header row and a row per feature (or per vertex), formats the header, saves the
// workbook and leaves the application with it to the user.

#include "export/workbook/WorkbookStage.h"

#include "command/Identity.h"
#include "platform/ErrorNumbers.h"
#include "platform/Int16.h"
#include "platform/Platform.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

namespace {

constexpr int32_t kCannotCreateObject = 429;
constexpr int16_t kHeaderGrey = 15;

std::shared_ptr<excel::IApplication> StartSpreadsheetApplication() {
    auto& create = Platform().createExcelApplication;
    auto application = create ? create() : nullptr;
    if (!application) {
        Raise(kCannotCreateObject, identity::kLibraryTitle,
              "The spreadsheet application could not be started.");
    }
    return application;
}

class Sheet {
public:
    explicit Sheet(std::shared_ptr<excel::IWorksheet> worksheet)
        : worksheet_(std::move(worksheet)) {}
    void Write(int32_t row, int32_t column, const FieldValue& value) {
        worksheet_->Cells(row, column)->SetValue(value);
    }
    void TextFormat(int32_t row, int32_t column) {
        worksheet_->Cells(row, column)->SetNumberFormat("@");
    }
    excel::IWorksheet& Worksheet() { return *worksheet_; }

private:
    std::shared_ptr<excel::IWorksheet> worksheet_;
};

// The columns of the plan, whose rows follow them: how many.
int16_t WriteHeader(Sheet& sheet, const ExportPlan& plan) {
    int16_t columns = 1;
    sheet.Write(1, 1, std::string("ID"));
    if (plan.area) {
        columns = 2;
        sheet.Write(1, 2, std::string("Area"));
    }
    if (plan.perimeter) {
        columns = AddInt16(columns, 1);
        sheet.Write(1, columns, std::string("Perimeter"));
    }
    if (plan.centroid && plan.kind == LayerKind::Polygon) {
        sheet.Write(1, columns + 1, std::string("Centroid_X"));
        sheet.Write(1, columns + 2, std::string("Centroid_Y"));
        columns = AddInt16(columns, 2);
        if (plan.centroidLonLat) {
            sheet.Write(1, columns + 1, std::string("Centroid_Lon"));
            sheet.Write(1, columns + 2, std::string("Centroid_Lat"));
            columns = AddInt16(columns, 2);
        }
    }
    for (const PlannedField& field : plan.fields) {
        columns = AddInt16(columns, 1);
        sheet.Write(1, columns, field.text);
    }
    if (plan.vertices) {
        int32_t column = columns;
        for (const char* name : {"Point_X", "Point_Y", "Point_Z", "Point_M"}) {
            sheet.Write(1, ++column, std::string(name));
        }
        columns = AddInt16(columns, 4);
        if (plan.vertexIndex) {
            for (const char* name : {"Part", "Ring", "Vertex"}) {
                sheet.Write(1, ++column, std::string(name));
            }
            columns = AddInt16(columns, 3);
        }
    }
    return columns;
}

void FormatHeader(Sheet& sheet, int16_t columns) {
    excel::IWorksheet& worksheet = sheet.Worksheet();
    for (int32_t c = 1; c <= columns; ++c) {
        worksheet.Cells(1, c)->Font()->SetBold(true);
        worksheet.Cells(1, c)->Borders()->SetLineStyle(excel::xlContinuous);
        worksheet.Cells(1, c)->Font()->SetColorIndex(excel::xlColorIndexAutomatic);
        worksheet.Rows(1)->Cells(c)->Interior()->SetColorIndex(kHeaderGrey);
        worksheet.Columns(c)->AutoFit();
    }
}

// Gives a feature's cells their formats and values, from `row` on: through the worksheet's
// cells, into a block of rows, or nowhere but the row and column counters. Leaves row on the
// feature's next row and columns on the column counter's value, as the counters stand after the
// feature in the run's order.
template <typename Target>
void LayOutFeature(Target& target, const ExportPlan& plan, const FeatureRecord& record,
                   bool complete, int32_t& row, int16_t& columns) {
    const LayerKind kind = plan.kind;
    columns = 1;
    target.TextFormat(row, 1);
    target.Write(row, 1, record.identifier);
    if (!record.shapePrepared) {
        return;
    }
    if (plan.area) {
        columns = 2;
        if (kind == LayerKind::Polygon) {
            target.Write(row, 2, record.area);
        }
    }
    if (plan.perimeter) {
        columns = AddInt16(columns, 1);
        if (kind != LayerKind::Point) {
            target.Write(row, columns, record.perimeter);
        }
    }
    if (plan.centroid && kind == LayerKind::Polygon) {
        target.Write(row, columns + 1, record.centroid.X);
        columns = AddInt16(columns, 2);
        target.Write(row, columns, record.centroid.Y);
        if (plan.centroidLonLat) {
            target.Write(row, columns + 1, record.centroidLonLat.X);
            columns = AddInt16(columns, 2);
            target.Write(row, columns, record.centroidLonLat.Y);
        }
    }
    for (size_t i = 0; i < record.fieldsRead; ++i) {
        columns = AddInt16(columns, 1);
        target.TextFormat(row, columns);
        target.Write(row, columns, record.fields[i]);
    }
    if (!complete) {
        return;
    }
    if (plan.vertices) {
        const int32_t c = columns;
        auto vertex = [&](const PointZM& point) {
            target.Write(row, c + 1, point.X);
            target.Write(row, c + 2, point.Y);
            target.Write(row, c + 3, point.Z);
            target.Write(row, c + 4, point.M);
        };
        auto place = [&](const FeatureRecord::Place& at) {
            target.Write(row, c + 5, at.part);
            target.Write(row, c + 6, at.ring);
            target.Write(row, c + 7, at.vertex);
        };
        if (record.singlePoint) {
            vertex(record.vertices.front());
            if (plan.vertexIndex) {
                place(record.places.front());
            }
        } else {
            const size_t count = record.vertices.size();
            for (size_t v = 0; v < count; ++v) {
                target.Write(row, 1, record.identifier);
                vertex(record.vertices[v]);
                if (plan.vertexIndex) {
                    place(record.places[v]);
                }
                if (v + 1 != count) {
                    ++row;
                }
            }
        }
        columns = AddInt16(columns, plan.vertexIndex ? 7 : 4);
    }
    ++row;
}

// The worksheet's cells, one call each.
struct CellTarget {
    Sheet& sheet;
    void TextFormat(int32_t row, int32_t column) { sheet.TextFormat(row, column); }
    void Write(int32_t row, int32_t column, const FieldValue& value) {
        sheet.Write(row, column, value);
    }
};

// A block of rows, its row 0 the feature's first.
struct BlockTarget {
    excel::IRowBlock& block;
    int32_t first;
    void TextFormat(int32_t row, int32_t column) { block.SetTextFormat(row - first, column); }
    void Write(int32_t row, int32_t column, const FieldValue& value) {
        block.SetValue(row - first, column, value);
    }
};

// Only the counters.
struct NoTarget {
    void TextFormat(int32_t /*row*/, int32_t /*column*/) {}
    template <typename V> void Write(int32_t /*row*/, int32_t /*column*/, const V& /*value*/) {}
};

// A batch's rows, made on the worker that formats its features.
class SheetPieces final : public FeaturePieces {
public:
    explicit SheetPieces(std::unique_ptr<excel::IRowBlock> block) : block_(std::move(block)) {}
    void Clear() override {
        block_->Clear();
        rows_ = 0;
    }
    excel::IRowBlock& Block() { return *block_; }
    int32_t& Rows() { return rows_; }

private:
    std::unique_ptr<excel::IRowBlock> block_;
    int32_t rows_ = 0; // the block's rows so far
};

// Puts each feature's cells into the sheet in the layer's order. Where the worksheet takes
// blocks of rows, the workers give the cells their values in a block per batch, and the calling
// thread only counts the rows and places each block whole.
class SheetRows final : public FeatureWriter {
public:
    // The limit is the rows a worksheet holds in the target's format; featureCount tells how many
    // features the run has, asked only when they pass the limit.
    struct Limit {
        excel::IWorkbook& workbook;
        const std::string& target;
        std::function<int64_t()> featureCount;
    };

    SheetRows(Sheet& sheet, const ExportPlan& plan, Limit limit)
        : sheet_(sheet), plan_(plan), limit_(std::move(limit)),
          rowsHeld_(limit_.workbook.RowsHeld(limit_.target)),
          blocks_(sheet_.Worksheet().NewRowBlock() != nullptr) {}

    std::unique_ptr<FeaturePieces> NewPieces() const override {
        if (!blocks_) {
            return nullptr;
        }
        return std::make_unique<SheetPieces>(sheet_.Worksheet().NewRowBlock());
    }

    void FormatInto(const ExportPlan& plan, const FeatureRecord& record, FeatureLines& /*lines*/,
                    FeaturePieces* pieces) const override {
        if (pieces == nullptr || !record.identifierRead) {
            return;
        }
        auto& rows = static_cast<SheetPieces&>(*pieces);
        BlockTarget target{rows.Block(), 0};
        int16_t columns = 1;
        LayOutFeature(target, plan, record, true, rows.Rows(), columns);
    }

    void Put(const FeatureRecord& record, const FeatureLines& /*lines*/, size_t /*first*/,
             size_t /*count*/, bool complete) override {
        if (!record.identifierRead) {
            return;
        }
        CheckRowsFit(record, complete);
        ++featuresPut_;
        if (blocks_ && complete) {
            // Its cells are in the batch's block, which PutPieces places.
            NoTarget counters;
            LayOutFeature(counters, plan_, record, complete, row_, columns_);
            return;
        }
        CellTarget cells{sheet_};
        LayOutFeature(cells, plan_, record, complete, row_, columns_);
    }

    void PutPieces(FeaturePieces& pieces) override {
        auto& rows = static_cast<SheetPieces&>(pieces);
        if (rows.Rows() > 0) {
            sheet_.Worksheet().PlaceRows(row_ - rows.Rows(), rows.Block(), rows.Rows());
        }
    }

    // The column counter after the last feature, as the header's formatting takes it.
    int16_t Columns() const { return columns_; }
    bool AnyFeature() const { return row_ > 2; }
    int64_t RowsWritten() const { return row_ - 2; }

private:
    // A feature whose rows would pass the format's last fails before its first row is written,
    // telling the rows the layer needs, so that a layer far too long for the format fails at once
    // instead of filling the rows the save would refuse.
    void CheckRowsFit(const FeatureRecord& record, bool complete) {
        const bool manyRows = plan_.vertices && complete && !record.singlePoint;
        const int64_t rows = manyRows ? std::max<int64_t>(1, record.vertices.size()) : 1;
        const int64_t lastRow = row_ + rows - 1;
        if (lastRow <= rowsHeld_) {
            return;
        }
        const int64_t count = limit_.featureCount();
        const int64_t after = std::max<int64_t>(0, count - featuresPut_ - 1);
        const bool atLeast = count < 0 || (plan_.vertices && after > 0);
        limit_.workbook.CheckRowsFit(limit_.target, lastRow + after, atLeast);
    }

    Sheet& sheet_;
    const ExportPlan& plan_;
    Limit limit_;
    int32_t rowsHeld_;
    const bool blocks_;
    int64_t featuresPut_ = 0;
    int32_t row_ = 2;
    int16_t columns_ = 1;
};

// The workbook's first sheet, or a sheet a layer, each with its header row and its features'
// rows; the header formatted once the rows are in, and the workbook saved at the end.
class WorkbookStage final : public WriterStage {
public:
    void Open(const SaveTarget& target) override {
        target_ = target;
        application_ = StartSpreadsheetApplication();
        workbook_ = application_->Workbooks()->Add(excel::kLocaleEnglishUS);
    }
    void BeginLayer(const ExportPlan& plan) override {
        rows_.reset();
        sheet_.emplace(sheets_++ == 0 ? workbook_->Worksheets(1) : workbook_->AddWorksheet());
        if (!plan.sheetName.empty()) {
            sheet_->Worksheet().SetName(plan.sheetName);
        }
        sheet_->Worksheet().Application()->SetVisible(true, excel::kLocaleEnglishUS);
        columns_ = WriteHeader(*sheet_, plan);
        // The header's columns are every row's: too many for the format fail before any row.
        workbook_->CheckColumnsFit(target_.path, columns_);
    }
    FeatureWriter& Features(const ExportPlan& plan) override {
        const LayerRequest* layer = plan.source;
        rows_.emplace(*sheet_, plan, SheetRows::Limit{*workbook_, target_.path, [layer] {
                                                          return layer ? FeatureSourceCount(*layer)
                                                                       : -1;
                                                      }});
        // A layer whose features alone pass the format's rows is refused before its first row,
        // with the words the save would use; vertex rows can only make it more.
        const int64_t features = layer ? FeatureSourceCount(*layer) : -1;
        if (features >= 0 && 1 + features > workbook_->RowsHeld(target_.path)) {
            workbook_->CheckRowsFit(target_.path, 1 + features, plan.vertices);
        }
        return *rows_;
    }
    void EndLayer() override {
        if (rows_->AnyFeature()) {
            columns_ = rows_->Columns();
        }
        FormatHeader(*sheet_, columns_);
    }
    void Close() override {
        workbook_->SaveAs(target_.path, excel::xlNoChange,
                          target_.replaceExisting ? excel::xlLocalSessionChanges
                                                  : excel::xlUserResolution,
                          excel::kLocaleEnglishUS);
    }
    // The application stays on screen with the workbook as far as it was written.
    void Abandon() override {}
    int64_t Rows() const override { return rows_ ? rows_->RowsWritten() : 0; }

private:
    SaveTarget target_;
    std::shared_ptr<excel::IApplication> application_;
    std::shared_ptr<excel::IWorkbook> workbook_;
    int sheets_ = 0;
    std::optional<Sheet> sheet_;
    int16_t columns_ = 1;
    std::optional<SheetRows> rows_;
};

} // namespace

std::unique_ptr<WriterStage> MakeWorkbookStage() {
    return std::make_unique<WorkbookStage>();
}

} // namespace tarnwick
