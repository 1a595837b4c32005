/*
 * Settles the format of a save, refuses a workbook too large for an .xls file, and writes the
 * result through an AtomicFile committed as the very last step. SaveWorkbook keeps a strict order:
 * path and format, then the .xls limits or the draining of spools, then the temporary file, and
 * for .xlsx a read-back of that file before the commit. The limit checks and the writer both take
 * the format from FormatOfSave, so they agree as long as the book and path stay the same. Every
 * failure leaves as an exception, which is what skips the commit.
 */
#include "platform/sheet/WorkbookSaving.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/QuotedName.h"
#include "platform/sheet/AtomicFile.h"
#include "platform/sheet/Biff8Writer.h"
#include "platform/sheet/CompoundFileWriter.h"
#include "platform/sheet/GroupedNumber.h"
#include "platform/sheet/RowWindow.h"
#include "platform/sheet/SaveFormat.h"
#include "platform/sheet/XlsxCompleteness.h"
#include "platform/sheet/XlsxWorkbookWriter.h"

#include <algorithm>

namespace tarnwick::sheet {

namespace {

constexpr const char* kSource = "Workbook.SaveAs";

// Called only when the save's format is Biff8, so the two checks resolve to the .xls limits. The
// first sheet that does not fit raises, its rows tested before its columns.
void CheckFitsXls(const WorkbookModel& book, const std::string& path) {
    for (const auto& sheet : book.sheets) {
        // A range reached past the rows and never written still sent rows out of memory.
        CheckRowsFit(book, path, std::max(sheet.cells.LastRow(), sheet.furthestRow), false);
        CheckColumnsFit(book, path, sheet.cells.LastColumn());
    }
}

} // namespace

SaveFormat FormatOfSave(const WorkbookModel& book, const std::string& path) {
    // The argument of value_or is evaluated even when the book has a format of its own, so
    // FormatForPath runs for every path.
    return book.format.value_or(FormatForPath(path));
}

int32_t RowsHeldFor(const WorkbookModel& book, const std::string& path) {
    return FormatOfSave(book, path) == SaveFormat::Biff8 ? kXlsRows : kMaxRows;
}

void CheckRowsFit(const WorkbookModel& book, const std::string& path, int64_t rows, bool atLeast) {
    const int32_t held = RowsHeldFor(book, path);
    // A sheet of exactly the held number of rows passes; only one more is refused.
    if (rows <= held) {
        return;
    }
    // The format is read back from the limit itself, which works only while kXlsRows and kMaxRows
    // differ.
    const bool xls = held == kXlsRows;
    Raise(errors::kSpreadsheetError, kSource,
          "Cannot save " + QuotedName(path) + ": the layer needs " + (atLeast ? "at least " : "") +
              GroupedNumber(rows) + " rows, more than the " + GroupedNumber(held) + " rows the " +
              (xls ? ".xls format holds; the .xlsx format holds " + GroupedNumber(kMaxRows) + "."
                   : ".xlsx format holds."));
}

void CheckColumnsFit(const WorkbookModel& book, const std::string& path, int64_t columns) {
    const bool xls = FormatOfSave(book, path) == SaveFormat::Biff8;
    const int32_t held = xls ? kXlsColumns : kMaxColumns;
    if (columns <= held) {
        return;
    }
    Raise(errors::kSpreadsheetError, kSource,
          "Cannot save " + QuotedName(path) + ": the layer needs " + GroupedNumber(columns) +
              " columns, more than the " + GroupedNumber(held) + " columns the " +
              (xls ? ".xls format holds; the .xlsx format holds " + GroupedNumber(kMaxColumns) + "."
                   : ".xlsx format holds."));
}

void SaveWorkbook(const WorkbookModel& book, const std::string& path, bool replaceExisting) {
    // A path such as "out/" names a folder, so it is refused before a format is looked up or a
    // file made.
    if (path.empty() || path.back() == '/') {
        Raise(errors::kSpreadsheetError, kSource,
              "Cannot save " + QuotedName(path) + ": the name has no file name in it.");
    }
    const SaveFormat format = FormatOfSave(book, path);
    if (format == SaveFormat::Biff8) {
        CheckFitsXls(book, path);
    }
    if (format == SaveFormat::OfficeOpenXml) {
        // The spooled rows reach their file first, so that a failure there touches nothing.
        for (const auto& sheet : book.sheets) {
            // The try covers one sheet at a time, so the handler knows whose spool failed. Only
            // Drain can bring control there, so sheet.spool is not null in the handler.
            try {
                if (sheet.spool) {
                    sheet.spool->Drain();
                }
            } catch (const Error&) {
                Raise(errors::kSpreadsheetError, kSource,
                      "Cannot save " + QuotedName(path) + ": " + sheet.spool->Reason() + ".");
            }
        }
    }
    // Made only after the checks and drains, so a refusal above this point has not involved the
    // target at all.
    AtomicFile file(path, replaceExisting);
    if (format == SaveFormat::Biff8) {
        // The whole workbook stream is built in memory before its first byte goes to the file.
        const Bytes stream = Biff8WorkbookStream(book);
        WriteCompoundFile("Workbook", stream,
                          [&](std::span<const uint8_t> bytes) { file.Write(bytes); });
    } else {
        // Handed to the writer by address and then to the completeness check, which uses the
        // offsets to split large parts among threads.
        FreshStarts freshStarts;
        try {
            WriteXlsxWorkbook(
                book, [&](std::span<const uint8_t> bytes) { file.Write(bytes); }, &freshStarts);
        } catch (const Error& e) {
            // A spool that failed while being copied shows up here as the writer's error. The
            // first sheet whose spool states a reason supplies the message, while the number of
            // the caught error is kept.
            for (const auto& sheet : book.sheets) {
                if (sheet.spool && !sheet.spool->Reason().empty()) {
                    Raise(e.Number(), kSource,
                          "Cannot save " + QuotedName(path) + ": " + sheet.spool->Reason() + ".");
                }
            }
            // No spool gave a reason, so the writer's own error goes on unchanged.
            throw;
        }
        // Reads the temporary file but names the target in its messages. It has to come before
        // Commit, since its exception is what keeps an incomplete file from taking the target's
        // place.
        CheckXlsxComplete(file.TemporaryPath(), path, freshStarts, book.deflateThreads);
    }
    file.Commit();
}

} // namespace tarnwick::sheet
