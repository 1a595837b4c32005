#include "platform/sheet/SheetInspector.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/sheet/AutomationObjects.h"
#include "platform/sheet/CellEditing.h"
#include "platform/sheet/ColumnFit.h"
#include "platform/sheet/DateSerial.h"

namespace tarnwick::sheet {

struct SheetInspector::Data {
    std::shared_ptr<ApplicationState> state;
    std::shared_ptr<WorkbookModel> book;
};

SheetInspector::SheetInspector(const std::shared_ptr<excel::IApplication>& application) {
    // The cast gives null for another kind of application and for a null pointer, so both raise
    // below.
    const auto standIn = std::dynamic_pointer_cast<StandInApplication>(application);
    if (!standIn || standIn->State()->workbooks.empty()) {
        Raise(errors::kObjectNotSet, "SheetInspector",
              "The application is not the stand-in, or it has created no workbook.");
    }
    // The workbook is chosen once: one added later is not followed. Both pointers are shared, so
    // the inspector stays usable after the application is released.
    data_ = std::make_shared<Data>(Data{standIn->State(), standIn->State()->workbooks.back()});
}

CellSnapshot SheetInspector::Cell(int32_t row, int32_t column) const {
    CheckAddress(row, column);
    const WorkbookModel& book = *data_->book;
    const SheetCells& cells = book.sheets.front().cells;
    CellSnapshot snapshot;
    // Qualified because the method's own name, Cell, hides the type inside this class.
    const sheet::Cell* cell = cells.Find(row, column);
    if (cell == nullptr) {
        return snapshot;
    }
    const CellStyle& style = book.styles.At(cell->style);
    snapshot.numberFormat = book.styles.Format(style.numberFormat);
    snapshot.bold = style.bold;
    snapshot.fontColorIndex = style.fontColor;
    snapshot.borderLineStyle = style.borderLineStyle;
    snapshot.interiorColorIndex = style.interiorColor;
    switch (cell->kind) {
    case CellKind::Text:
        snapshot.value = std::string(book.strings.At(cell->payload));
        break;
    case CellKind::Integer:
    case CellKind::Number:
        // The model stores dates as plain numbers, so the cell's number format alone decides
        // whether a Date or a double comes back.
        if (IsDateFormat(snapshot.numberFormat)) {
            snapshot.value = SerialToDate(cells.Number(*cell));
        } else {
            snapshot.value = cells.Number(*cell);
        }
        break;
    // A blank cell reports its look, filled in above, with a null value.
    default:
        break;
    }
    return snapshot;
}

int32_t SheetInspector::LastRow() const {
    return data_->book->sheets.front().cells.LastRow();
}

int32_t SheetInspector::LastColumn() const {
    return data_->book->sheets.front().cells.LastColumn();
}

double SheetInspector::ColumnWidth(int32_t column) const {
    const auto& widths = data_->book->sheets.front().cells.ColumnWidths();
    const auto found = widths.find(column);
    return found == widths.end() ? kDefaultColumnWidth : found->second;
}

std::string SheetInspector::SavedPath() const {
    return data_->book->savedPath;
}

bool SheetInspector::ApplicationVisible() const {
    return data_->state->visible;
}

} // namespace tarnwick::sheet
