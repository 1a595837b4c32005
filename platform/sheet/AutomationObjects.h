#pragma once
// The objects behind the automation interfaces. Each is a light view: the workbooks' contents
// live in WorkbookModel, which no view points back from, so no ownership cycle can form.

#include "platform/excel/ExcelApplication.h"
#include "platform/sheet/SheetApplication.h"
#include "platform/sheet/WorkbookModel.h"
#include "platform/sheet/WorkbookSaving.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnwick::sheet {

struct ApplicationState {
    bool visible = false;
    SheetEvents events;
    SheetSettings settings;
    std::vector<std::shared_ptr<WorkbookModel>> workbooks;
};

class StandInApplication : public excel::IApplication,
                           public std::enable_shared_from_this<StandInApplication> {
public:
    StandInApplication(SheetEvents events, SheetSettings settings);
    std::shared_ptr<excel::IWorkbooks> Workbooks() override;
    void SetVisible(bool visible, int32_t locale) override;
    bool Visible() override;
    const std::shared_ptr<ApplicationState>& State() const { return state_; }

private:
    std::shared_ptr<ApplicationState> state_;
};

class Workbooks : public excel::IWorkbooks {
public:
    explicit Workbooks(std::shared_ptr<StandInApplication> application)
        : application_(std::move(application)) {}
    std::shared_ptr<excel::IWorkbook> Add(int32_t locale) override;

private:
    std::shared_ptr<StandInApplication> application_;
};

class Workbook : public excel::IWorkbook {
public:
    Workbook(std::shared_ptr<StandInApplication> application, std::shared_ptr<WorkbookModel> book)
        : application_(std::move(application)), book_(std::move(book)) {}
    std::shared_ptr<excel::IWorksheet> Worksheets(int16_t index) override;
    int16_t WorksheetCount() override;
    std::shared_ptr<excel::IWorksheet> AddWorksheet() override;
    void SaveAs(const std::string& fileName, int32_t accessMode, int32_t conflictResolution,
                int32_t locale) override;
    int32_t RowsHeld(const std::string& fileName) override { return RowsHeldFor(*book_, fileName); }
    void CheckRowsFit(const std::string& fileName, int64_t rows, bool atLeast) override {
        sheet::CheckRowsFit(*book_, fileName, rows, atLeast);
    }
    void CheckColumnsFit(const std::string& fileName, int64_t columns) override {
        sheet::CheckColumnsFit(*book_, fileName, columns);
    }

private:
    std::shared_ptr<StandInApplication> application_;
    std::shared_ptr<WorkbookModel> book_;
};

class Worksheet : public excel::IWorksheet {
public:
    Worksheet(std::shared_ptr<StandInApplication> application, std::shared_ptr<WorkbookModel> book,
              std::size_t sheet)
        : application_(std::move(application)), book_(std::move(book)), sheet_(sheet) {}
    std::shared_ptr<excel::IApplication> Application() override { return application_; }
    std::string Name() override;
    void SetName(const std::string& name) override;
    std::shared_ptr<excel::IRange> Cells(int32_t row, int32_t column) override;
    std::shared_ptr<excel::IRange> Rows(int32_t row) override;
    std::shared_ptr<excel::IRange> Columns(int32_t column) override;
    std::unique_ptr<excel::IRowBlock> NewRowBlock() override;
    void PlaceRows(int32_t firstRow, const excel::IRowBlock& block, int32_t rows) override;

private:
    std::shared_ptr<StandInApplication> application_;
    std::shared_ptr<WorkbookModel> book_;
    std::size_t sheet_;
    // Writers ask for a cell's range, use it once and drop it: the same object serves the next.
    std::shared_ptr<excel::IRange> spareCell_;
};

// A range's extent; a whole row or column has 0 for the other coordinate.
struct RangeTarget {
    std::shared_ptr<WorkbookModel> book;
    std::size_t sheet = 0;
    int32_t row = 0;
    int32_t column = 0;
};

std::shared_ptr<excel::IRange> MakeRange(RangeTarget target);
// The cell's range: the one in `spare` turned to the cell when nothing else holds it, else a new
// one kept in `spare`. A spare serves one book.
std::shared_ptr<excel::IRange> ReuseRange(std::shared_ptr<excel::IRange>& spare,
                                          const std::shared_ptr<WorkbookModel>& book,
                                          std::size_t sheet, int32_t row, int32_t column);

} // namespace tarnwick::sheet
