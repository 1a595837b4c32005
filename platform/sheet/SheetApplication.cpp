#include "platform/sheet/SheetApplication.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/sheet/AutomationObjects.h"
#include "platform/sheet/CellEditing.h"
#include "platform/sheet/GroupedNumber.h"
#include "platform/sheet/RowWindow.h"
#include "platform/sheet/WorkbookSaving.h"

namespace tarnwick::sheet {

namespace {

constexpr int32_t kShared = 2;
constexpr int32_t kExclusive = 3;

} // namespace

StandInApplication::StandInApplication(SheetEvents events, SheetSettings settings)
    : state_(std::make_shared<ApplicationState>()) {
    state_->events = std::move(events);
    state_->settings = settings;
}

std::shared_ptr<excel::IWorkbooks> StandInApplication::Workbooks() {
    return std::make_shared<sheet::Workbooks>(shared_from_this());
}

void StandInApplication::SetVisible(bool visible, int32_t) {
    state_->visible = visible;
}

bool StandInApplication::Visible() {
    return state_->visible;
}

std::shared_ptr<excel::IWorkbook> Workbooks::Add(int32_t) {
    auto book = std::make_shared<WorkbookModel>();
    const unsigned threads = application_->State()->settings.deflateThreads;
    book->deflateThreads = threads == 0 ? DefaultDeflateThreads() : threads;
    application_->State()->workbooks.push_back(book);
    return std::make_shared<Workbook>(application_, std::move(book));
}

std::shared_ptr<excel::IWorksheet> Workbook::Worksheets(int16_t index) {
    if (index < 1 || static_cast<std::size_t>(index) > book_->sheets.size()) {
        Raise(errors::kSubscriptOutOfRange, "Workbook.Worksheets",
              std::string(errors::kSubscriptOutOfRangeText) + ": the workbook has " +
                  GroupedNumber(static_cast<int64_t>(book_->sheets.size())) +
                  " worksheet(s) and there is no worksheet " + GroupedNumber(index) + ".");
    }
    return std::make_shared<Worksheet>(application_, book_, static_cast<std::size_t>(index - 1));
}

void Workbook::SaveAs(const std::string& fileName, int32_t accessMode, int32_t conflictResolution,
                      int32_t) {
    if (accessMode != excel::xlNoChange && accessMode != kShared && accessMode != kExclusive) {
        Raise(errors::kSpreadsheetError, "Workbook.SaveAs",
              "Cannot save '" + fileName + "': " + std::to_string(accessMode) +
                  " is not an access mode.");
    }
    SaveWorkbook(*book_, fileName, conflictResolution == excel::xlLocalSessionChanges);
    book_->savedPath = fileName;
    if (const auto& saved = application_->State()->events.saved) {
        saved(fileName);
    }
}

std::shared_ptr<excel::IRange> Worksheet::Cells(int32_t row, int32_t column) {
    CheckAddress(row, column);
    ReachRow(*book_, sheet_, row);
    return ReuseRange(spareCell_, book_, sheet_, row, column);
}

std::shared_ptr<excel::IRange> Worksheet::Rows(int32_t row) {
    CheckAddress(row, 1);
    ReachRow(*book_, sheet_, row);
    return MakeRange({book_, sheet_, row, 0});
}

std::shared_ptr<excel::IRange> Worksheet::Columns(int32_t column) {
    CheckAddress(1, column);
    return MakeRange({book_, sheet_, 0, column});
}

std::shared_ptr<excel::IApplication> CreateSheetApplication() {
    return CreateSheetApplication(SheetEvents{});
}

std::shared_ptr<excel::IApplication> CreateSheetApplication(SheetEvents events) {
    return CreateSheetApplication(std::move(events), SheetSettings{});
}

std::shared_ptr<excel::IApplication> CreateSheetApplication(SheetEvents events,
                                                            SheetSettings settings) {
    return std::make_shared<StandInApplication>(std::move(events), settings);
}

} // namespace tarnwick::sheet
