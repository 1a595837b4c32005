/*
 * Makes the application, workbook and worksheet objects a caller drives, and carries out their
 * calls on models held in memory. Workbooks::Add puts a new model into the application's shared
 * state and hands out a Workbook over it, whose Worksheets hold the same model and a position in
 * its list of sheets. Asking for a cell or a row first goes through ReachRow, which may send older
 * rows to the sheet's spool. SaveAs hands the model to SaveWorkbook and then tells the host.
 */
#include "platform/sheet/SheetApplication.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/sheet/AutomationObjects.h"
#include "platform/sheet/CellEditing.h"
#include "platform/sheet/GroupedNumber.h"
#include "platform/sheet/RowBlock.h"
#include "platform/sheet/RowWindow.h"
#include "platform/sheet/SheetNames.h"
#include "platform/sheet/WorkbookSaving.h"

#include <limits>

namespace tarnwick::sheet {

namespace {

// Beside excel::xlNoChange, the only access modes SaveAs accepts.
constexpr int32_t kShared = 2;
constexpr int32_t kExclusive = 3;

} // namespace

StandInApplication::StandInApplication(SheetEvents events, SheetSettings settings)
    : state_(std::make_shared<ApplicationState>()) {
    state_->events = std::move(events);
    state_->settings = settings;
}

std::shared_ptr<excel::IWorkbooks> StandInApplication::Workbooks() {
    // shared_from_this needs the application to be owned by a shared_ptr already, as
    // CreateSheetApplication sees to; otherwise it throws. The class is written sheet::Workbooks
    // because the plain name means this method here.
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
    book->format = application_->State()->settings.format;
    // The state keeps a share of the model, so the workbook lives on when the caller lets go of
    // the Workbook object. It is pushed before the last line moves the pointer away.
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
    // Callers count from 1, the model from 0. The object keeps a position rather than a reference,
    // since adding a sheet can move the models in memory.
    return std::make_shared<Worksheet>(application_, book_, static_cast<std::size_t>(index - 1));
}

int16_t Workbook::WorksheetCount() {
    return static_cast<int16_t>(book_->sheets.size());
}

std::shared_ptr<excel::IWorksheet> Workbook::AddWorksheet() {
    auto& sheets = book_->sheets;
    // WorksheetCount and Worksheets number the sheets with int16_t, so a sheet past 32,767 could
    // be neither counted nor asked for.
    if (sheets.size() >= static_cast<std::size_t>(std::numeric_limits<int16_t>::max())) {
        Raise(errors::kSpreadsheetError, "Workbook.Worksheets.Add",
              "Cannot add a worksheet: the workbook has " +
                  GroupedNumber(static_cast<int64_t>(sheets.size())) +
                  ", as many as it can number.");
    }
    std::vector<std::string> names;
    for (const auto& sheet : sheets) {
        names.push_back(sheet.name);
    }
    WorksheetModel added;
    // The search starts one past the present count: with three sheets it tries Sheet4 and, if a
    // renamed sheet has that name already, Sheet5. The name stays empty until one is accepted,
    // which is what ends the loop.
    for (std::size_t n = sheets.size() + 1; added.name.empty(); ++n) {
        const std::string name = "Sheet" + std::to_string(n);
        if (SheetNameRefusal(name, names).empty()) {
            added.name = name;
        }
    }
    sheets.push_back(std::move(added));
    // Has to follow the push: the last sheet is left alone, so only now does the one before it
    // count as finished. Nothing is written out unless some sheet already has a spool.
    SpoolFinishedSheets(*book_);
    return std::make_shared<Worksheet>(application_, book_, sheets.size() - 1);
}

void Workbook::SaveAs(const std::string& fileName, int32_t accessMode, int32_t conflictResolution,
                      int32_t) {
    if (accessMode != excel::xlNoChange && accessMode != kShared && accessMode != kExclusive) {
        Raise(errors::kSpreadsheetError, "Workbook.SaveAs",
              "Cannot save '" + fileName + "': " + std::to_string(accessMode) +
                  " is not an access mode.");
    }
    // When this raises, the two steps below are skipped: the earlier saved path stays and the host
    // hears nothing.
    SaveWorkbook(*book_, fileName, conflictResolution == excel::xlLocalSessionChanges);
    book_->savedPath = fileName;
    if (const auto& saved = application_->State()->events.saved) {
        saved(fileName);
    }
}

std::string Worksheet::Name() {
    return book_->sheets[sheet_].name;
}

void Worksheet::SetName(const std::string& name) {
    // The sheet's own name is left out, so giving it the same name again, or the same in another
    // case, is no clash.
    std::vector<std::string> others;
    for (std::size_t i = 0; i < book_->sheets.size(); ++i) {
        if (i != sheet_) {
            others.push_back(book_->sheets[i].name);
        }
    }
    const std::string refusal = SheetNameRefusal(name, others);
    if (!refusal.empty()) {
        Raise(errors::kSpreadsheetError, "Worksheet.Name",
              "Cannot name the worksheet '" + name + "': " + refusal + ".");
    }
    book_->sheets[sheet_].name = name;
}

std::shared_ptr<excel::IRange> Worksheet::Cells(int32_t row, int32_t column) {
    CheckAddress(row, column);
    // May write out rows and so narrow what can still be changed. On a sheet that holds everything
    // from row 2, asking for row 70,000 keeps rows from 68,977 on (70,000 - 1,024 + 1) and spools
    // those before, except row 1; asking for row 500 afterwards raises.
    ReachRow(*book_, sheet_, row);
    return ReuseRange(spareCell_, book_, sheet_, row, column);
}

std::shared_ptr<excel::IRange> Worksheet::Rows(int32_t row) {
    CheckAddress(row, 1);
    ReachRow(*book_, sheet_, row);
    return MakeRange({book_, sheet_, row, 0});
}

std::shared_ptr<excel::IRange> Worksheet::Columns(int32_t column) {
    // Row 1 only fills the place of a row in the check. ReachRow is not called, as a column by
    // itself reaches no row and must not push any out.
    CheckAddress(1, column);
    return MakeRange({book_, sheet_, 0, column});
}

std::unique_ptr<excel::IRowBlock> Worksheet::NewRowBlock() {
    return std::make_unique<RowBlock>();
}

void Worksheet::PlaceRows(int32_t firstRow, const excel::IRowBlock& block, int32_t rows) {
    // The block must be a RowBlock, as NewRowBlock makes; the cast throws std::bad_cast for
    // another kind.
    dynamic_cast<const RowBlock&>(block).PlaceInto(*book_, sheet_, firstRow, rows);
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
